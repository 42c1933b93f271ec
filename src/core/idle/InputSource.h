#pragma once

#include <cstdint>
#include <optional>

namespace dozewarden {

struct CursorPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const CursorPosition&) const = default;
};

// The user's input as the system reports it.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Tick of the last input event in the session, if the system reports one.
    virtual std::optional<std::uint32_t> LastInputTick() = 0;
    // Asynchronous key state word of a virtual key (1..256).
    virtual std::int16_t KeyState(int virtualKey) = 0;
    // Cursor position in screen coordinates; empty when the query fails.
    virtual std::optional<CursorPosition> Cursor() = 0;
    // True when the wheel was turned since the previous call.
    virtual bool TakeWheelTurned() = 0;
};

}  // namespace dozewarden
