#include "common/clsExitWindows.h"

#include <vector>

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

std::optional<CallFailure> EnableShutdownPrivilegeIn(HANDLE token) {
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
    if (!Api().AdjustTokenPrivileges(token, FALSE, &enable, sizeof(previous), &previous,
                                     &returnedLength)) {
        return LastFailureOf("AdjustTokenPrivileges");
    }
    // Success may still mean that the token does not hold the privilege at all.
    if (const DWORD error = ::GetLastError(); error == ERROR_NOT_ALL_ASSIGNED) {
        return FailureOf("AdjustTokenPrivileges", error);
    }
    return std::nullopt;
}

std::optional<bool> ShutdownPrivilegeEnabled(HANDLE token) {
    LUID shutdownPrivilege{};
    if (!Api().LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdownPrivilege)) {
        return std::nullopt;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    if (size < sizeof(TOKEN_PRIVILEGES)) return std::nullopt;
    std::vector<std::uint8_t> buffer(size);
    if (!::GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        return std::nullopt;
    }
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    const LUID_AND_ATTRIBUTES* entries = privileges->Privileges;
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        if (entries[i].Luid.LowPart == shutdownPrivilege.LowPart &&
            entries[i].Luid.HighPart == shutdownPrivilege.HighPart) {
            return (entries[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    return false;
}

std::optional<CallFailure> EnableShutdownPrivilege() {
    UniqueToken token;
    if (!Api().OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                                token.Put())) {
        const CallFailure failure = LastFailureOf("OpenProcessToken");
        // A guard that the service started may not change its own token's privileges (so
        // that no other program of the user's can take this one away); the service turned
        // it on before the start. Then nothing is missing.
        UniqueToken query;
        if (Api().OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, query.Put()) &&
            ShutdownPrivilegeEnabled(query.Get()) == true) {
            return std::nullopt;
        }
        return failure;
    }
    return EnableShutdownPrivilegeIn(token.Get());
}

SessionResult LockComputer() {
    SessionResult result;
    if (!Api().LockWorkStation()) {
        result.failure = LastFailureOf("LockWorkStation");
    }
    return result;
}

}  // namespace dozewarden::win32
