#include "session/WindowsSession.h"

#include "common/WindowsApi.h"
#include "session/clsExitWindows.h"

namespace dozewarden::win32 {

void WindowsSession::LockComputer() { win32::LockComputer(); }

void WindowsSession::ExitWindows(std::int32_t aOption) { clsExitWindows{}.ExitWindows(aOption); }

void WindowsSession::EndProgram() { ::ExitProcess(0); }

}  // namespace dozewarden::win32
