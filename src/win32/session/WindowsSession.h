#pragma once

#include "session/SessionControl.h"
#include "startup/ExitCodes.h"

namespace dozewarden::win32 {

// Locks or ends the real session, or ends this process at once.
class WindowsSession final : public SessionControl {
public:
    SessionResult LockComputer() override;
    SessionResult ExitWindows(std::int32_t aOption) override;
    SessionResult DisconnectSession() override;
    void EndProgram() override;
    SessionList ListSessions() override;
    std::uint32_t OwnSessionId() override;
};

}  // namespace dozewarden::win32
