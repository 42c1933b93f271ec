#pragma once

#include <atomic>

#include "idle/IdleMonitor.h"

namespace dozewarden::win32 {

// The session's keyboard and mouse as Windows reports them. Wheel turns arrive
// as raw input at the window, whose thread reports them through NoteWheelTurned; the
// checks, on their own thread, take them.
class SystemInput final : public InputSource {
public:
    std::optional<std::uint32_t> LastInputTick() override;
    std::int16_t KeyState(int virtualKey) override;
    std::optional<CursorPosition> Cursor() override;
    bool TakeWheelTurned() override;

    void NoteWheelTurned() { wheelTurned_.store(true); }

private:
    std::atomic<bool> wheelTurned_ = false;
};

}  // namespace dozewarden::win32
