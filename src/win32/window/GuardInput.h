#pragma once

#include <cstdint>
#include <optional>

#include "eventlog/EventLog.h"
#include "idle/DeviceInput.h"
#include "idle/HookWatch.h"
#include "idle/MonitorParts.h"
#include "window/InputHooks.h"
#include "window/SystemInput.h"

namespace dozewarden::win32 {

// The input the idle monitor reads: the session's as the system reports it, or, while
// IgnoreInjectedInput is on and its hooks are set, only the devices' (DeviceInput, fed by
// InputHooks). It sets the hooks, looks at every check whether Windows has removed them
// (HookWatch) and writes the entries for what it leaves out and for hooks it lost.
class GuardInput final : public InputSource {
public:
    // The monitor was reading another source: the last input tick that source gave, for
    // IdleMonitor::InputSourceChanged.
    struct SourceChange {
        std::optional<std::uint32_t> before;
    };

    GuardInput(Clock& clock, EventLog& eventLog) : clock_(clock), eventLog_(eventLog) {}

    // The chosen source's readings.
    std::optional<std::uint32_t> LastInputTick() override { return source_->LastInputTick(); }
    std::int16_t KeyState(int virtualKey) override { return source_->KeyState(virtualKey); }
    std::optional<CursorPosition> Cursor() override { return source_->Cursor(); }
    bool TakeWheelTurned() override { return source_->TakeWheelTurned(); }

    // The devices' input, while it is read.
    DeviceInput* Filtered() { return hooks_ ? &*deviceInput_ : nullptr; }
    // Sets the hooks and reads the devices' input from now on, starting from the session's
    // last input and cursor; false (and a warning) when they cannot be set, and all input
    // counts, as with the option off.
    bool Filter();
    // Reads the system's input again and removes the hooks.
    void StopFiltering();
    // At each check, before the monitor's (warningJustShown: the previous check showed
    // the warning). Input the hooks did not see counts, and they are set anew (a warning
    // once per run); when that fails the system's input counts from now on, which the
    // monitor is to be told of.
    std::optional<SourceChange> WatchHooks(bool warningJustShown);
    // After each check (actionTaken: the idle period has taken its action): an information
    // entry when injected input was left out, one between two actions however often the
    // user's own input restarts the count.
    void Checked(bool actionTaken);
    // The window's thread: raw input saw the wheel turn.
    void NoteWheelTurned() { system_.NoteWheelTurned(); }

private:
    Clock& clock_;
    EventLog& eventLog_;
    SystemInput system_;
    std::optional<DeviceInput> deviceInput_;
    std::optional<InputHooks> hooks_;  // set only while injected input is left out
    HookWatch hookWatch_;
    InputSource* source_ = &system_;
    bool actionSeen_ = false;  // the current idle period has taken its action
    bool hooksLostWritten_ = false;
};

}  // namespace dozewarden::win32
