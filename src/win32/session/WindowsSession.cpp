#include "session/WindowsSession.h"

#include "common/WindowsApi.h"
#include "session/clsExitWindows.h"

namespace dozewarden::win32 {

SessionResult WindowsSession::LockComputer() { return win32::LockComputer(); }

SessionResult WindowsSession::ExitWindows(std::int32_t aOption) {
    return clsExitWindows{}.ExitWindows(aOption);
}

void WindowsSession::EndProgram() { ::ExitProcess(kExitCodeEndedByAction); }

}  // namespace dozewarden::win32
