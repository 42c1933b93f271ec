#include "session/clsExitWindows.h"

#include "common/Handles.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

void clsExitWindows::ExitWindows(std::int32_t aOption) {
    EnableShutdownPrivilege();
    if (const auto flags = ExitWindowsFlags(aOption)) {
        // The reason code has all bits set.
        ::ExitWindowsEx(*flags, 0xFFFFFFFF);
    }
}

void clsExitWindows::EnableShutdownPrivilege() {
    UniqueToken token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            token.Put())) {
        return;
    }
    LUID shutdownPrivilege{};
    ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdownPrivilege);

    TOKEN_PRIVILEGES enable{};
    enable.PrivilegeCount = 1;
    enable.Privileges[0].Luid = shutdownPrivilege;
    enable.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    TOKEN_PRIVILEGES previous{};
    DWORD returnedLength = 0;
    // Success here may still mean ERROR_NOT_ALL_ASSIGNED; the session call that
    // follows is what tells, and its failure is silent.
    ::AdjustTokenPrivileges(token.Get(), FALSE, &enable, sizeof(previous), &previous,
                            &returnedLength);
}

void LockComputer() { ::LockWorkStation(); }

}  // namespace dozewarden::win32
