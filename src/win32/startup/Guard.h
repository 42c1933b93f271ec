#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/WindowsApi.h"
#include "eventlog/EventLog.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "window/IdleMonitor.h"
#include "window/SystemInput.h"
#include "window/TimeoutAction.h"
#include "window/frmMain.h"

namespace dozewarden::win32 {

// What the guard uses from outside and tests replace: the clock, the event log and
// the session.
struct GuardServices {
    Clock& clock;
    EventLog& eventLog;
    SessionControl& session;
};

// A warning entry that start-up has to write after the settings entry.
struct StartupNote {
    std::int32_t eventId;
    std::string text;
};

// The running program: its settings, the input, the action dispatch, the idle
// monitor and the window, built and wired together once.
class Guard final : private WindowEvents {
public:
    Guard(const Settings& settings, const SettingsSources& sources, GuardServices services);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Loads the hidden window, writes the start and settings entries, then the
    // warnings start-up found and one for each part of the watch that could not be
    // set up, and starts the checks. Returns the failure that leaves nothing to guard
    // with; its error entry is written already.
    std::optional<CallFailure> Start(HINSTANCE instance, const std::vector<StartupNote>& warnings);

    frmMain& Window() { return window_; }
    const MonitorState& State() const { return monitor_.State(); }

private:
    void OnCheckTimer() override;
    void OnWheelTurned() override;
    std::optional<CallFailure> Fail(const CallFailure& failure);

    const Settings& settings_;
    const SettingsSources sources_;
    GuardServices services_;
    SystemInput input_;
    frmMain window_;
    TimeoutActionDispatcher dispatcher_;
    IdleMonitor monitor_;
};

}  // namespace dozewarden::win32
