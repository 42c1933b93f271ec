#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "idle/InputSource.h"

namespace dozewarden {

// One input event as a low-level hook reports it.
struct InputEvent {
    enum class Kind { kKey, kButton, kMove, kWheel };
    Kind kind = Kind::kKey;
    bool injected = false;   // sent by a program (SendInput and the like), not a device
    std::uint32_t tick = 0;  // the event's time, on the system's tick count
    CursorPosition point;    // mouse events: where the pointer is
};

// The user's input when only the devices' counts (IgnoreInjectedInput): fed with every
// low-level keyboard and mouse event, it drops those that a program injected and
// answers the idle monitor from the rest. Its last-input tick is that of the last
// device event and its cursor where the last device event left it, so a cursor that
// only injected moves moved is no activity; the key scan is never needed. Events may
// come from another thread than the questions.
class DeviceInput final : public InputSource {
public:
    // tick and cursor: the readings at the moment the hooks went in.
    DeviceInput(std::uint32_t tick, CursorPosition cursor);

    void Note(const InputEvent& event);

    // True once after injected input was dropped, and then not again until
    // ReportInjectedAgain: however often the user's device input restarts the count.
    bool TakeInjectedDropped();
    // The next dropped injected input is reported again (the idle period ended in its action).
    void ReportInjectedAgain();
    // True when the hooks noted any event, injected or not, since the previous call.
    bool TakeEventSeen();

    std::optional<std::uint32_t> LastInputTick() override;
    std::int16_t KeyState(int) override { return 0; }
    std::optional<CursorPosition> Cursor() override;
    bool TakeWheelTurned() override;

private:
    std::mutex mutex_;
    std::uint32_t tick_;
    CursorPosition cursor_;
    bool wheelTurned_ = false;
    bool injectedDropped_ = false;
    bool droppedReported_ = false;
    bool eventSeen_ = false;
};

}  // namespace dozewarden
