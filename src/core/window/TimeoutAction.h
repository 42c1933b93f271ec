#pragma once

#include <cstdint>

#include "eventlog/EventLog.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "window/IdleMonitor.h"

namespace dozewarden {

// Writes the action's entry and locks, ends the session or ends the program,
// as TimeoutAction names it.
class TimeoutActionDispatcher final : public TimeoutActionRunner {
public:
    TimeoutActionDispatcher(const Settings& settings, WarningWindow& window, Clock& clock,
                            EventLog& eventLog, SessionControl& session);
    void RunTimeoutAction(std::int32_t seconds) override;

private:
    const Settings& settings_;
    WarningWindow& window_;
    Clock& clock_;
    EventLog& eventLog_;
    SessionControl& session_;
};

}  // namespace dozewarden
