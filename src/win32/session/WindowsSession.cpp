#include "session/WindowsSession.h"

#include "common/WindowsApi.h"
#include "session/SessionList.h"
#include "session/clsExitWindows.h"

namespace dozewarden::win32 {

SessionResult WindowsSession::LockComputer() { return win32::LockComputer(); }

SessionResult WindowsSession::ExitWindows(std::int32_t aOption) {
    return clsExitWindows{}.ExitWindows(aOption);
}

SessionList WindowsSession::ListSessions() { return win32::ListSessions(); }

std::uint32_t WindowsSession::OwnSessionId() { return win32::OwnSessionId(); }

void WindowsSession::EndProgram() { ::ExitProcess(kExitCodeEndedByAction); }

}  // namespace dozewarden::win32
