#include "session/WindowsSession.h"

#include "common/Api.h"
#include "common/SystemMessage.h"
#include "common/WindowsApi.h"
#include "common/SessionList.h"
#include "common/clsExitWindows.h"

namespace dozewarden::win32 {

SessionResult WindowsSession::LockComputer() { return win32::LockComputer(); }

SessionResult WindowsSession::ExitWindows(std::int32_t aOption) {
    return clsExitWindows{}.ExitWindows(aOption);
}

SessionResult WindowsSession::DisconnectSession() {
    // The own session by its id; when that cannot be told it is 0xFFFFFFFF, which is
    // WTS_CURRENT_SESSION. Not waiting: the program goes on in the disconnected session.
    SessionResult result;
    if (!Api().WTSDisconnectSession(WTS_CURRENT_SERVER_HANDLE, win32::OwnSessionId(), FALSE)) {
        const DWORD error = ::GetLastError();
        result.failure = CallFailure{"WTSDisconnectSession", error, SystemMessage(error)};
    }
    return result;
}

SessionList WindowsSession::ListSessions() { return win32::ListSessions(); }

std::uint32_t WindowsSession::OwnSessionId() { return win32::OwnSessionId(); }

void WindowsSession::EndProgram() { ::ExitProcess(kExitCodeEndedByAction); }

}  // namespace dozewarden::win32
