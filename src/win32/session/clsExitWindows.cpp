#include "session/clsExitWindows.h"

#include "common/Api.h"
#include "common/Handles.h"
#include "common/SystemMessage.h"

namespace dozewarden::win32 {
SessionResult clsExitWindows::ExitWindows(std::int32_t aOption) {
    SessionResult result;
    // A log-off needs no privilege, so a failure here does not stop the request.
    result.privilegeFailure = EnableShutdownPrivilege();
    if (const auto flags = ExitWindowsFlags(aOption)) {
        // The reason code has all bits set.
        if (!Api().ExitWindowsEx(*flags, 0xFFFFFFFF)) {
            result.failure = LastFailureOf("ExitWindowsEx");
        }
    }
    return result;
}

std::optional<CallFailure> EnableShutdownPrivilege() {
    UniqueToken token;
    if (!Api().OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                                token.Put())) {
        return LastFailureOf("OpenProcessToken");
    }
    LUID shutdownPrivilege{};
    if (!Api().LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdownPrivilege)) {
        return LastFailureOf("LookupPrivilegeValueW");
    }
    TOKEN_PRIVILEGES enable{};
    enable.PrivilegeCount = 1;
    enable.Privileges[0].Luid = shutdownPrivilege;
    enable.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    TOKEN_PRIVILEGES previous{};
    DWORD returnedLength = 0;
    if (!Api().AdjustTokenPrivileges(token.Get(), FALSE, &enable, sizeof(previous), &previous,
                                     &returnedLength)) {
        return LastFailureOf("AdjustTokenPrivileges");
    }
    // Success may still mean that the token does not hold the privilege at all.
    if (const DWORD error = ::GetLastError(); error == ERROR_NOT_ALL_ASSIGNED) {
        return FailureOf("AdjustTokenPrivileges", error);
    }
    return std::nullopt;
}

SessionResult LockComputer() {
    SessionResult result;
    if (!Api().LockWorkStation()) {
        result.failure = LastFailureOf("LockWorkStation");
    }
    return result;
}

}  // namespace dozewarden::win32
