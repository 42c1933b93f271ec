#pragma once

#include "idle/MonitorParts.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// Whether the display is kept on for this session. The shell says it for the session
// itself: presentation mode or a full-screen Direct3D program
// (SHQueryUserNotificationState). A program's display request is known only for the whole
// machine (CallNtPowerInformation(SystemExecutionState) with ES_DISPLAY_REQUIRED), so it
// counts only while no other session has a logged-on user: on a terminal server one
// user's video must not stop every session's count. A query that fails says nothing is
// kept on.
class SystemDisplayRequests final : public DisplayRequests {
public:
    explicit SystemDisplayRequests(SessionControl& sessions) : sessions_(sessions) {}
    bool DisplayKeptOn() override;

private:
    SessionControl& sessions_;
};

}  // namespace dozewarden::win32
