#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

inline void FreeLocalSecurity(PSECURITY_DESCRIPTOR descriptor) { ::LocalFree(descriptor); }
using UniqueSecurityDescriptor = UniqueHandle<PSECURITY_DESCRIPTOR, FreeLocalSecurity>;

// Rights the guard's own user keeps: enough for Task Manager to list the process (its
// name, user and figures) and to wait for its end, nothing that ends, suspends, debugs,
// reads or writes it. The owner's implied rights (read and change the permissions) are
// replaced by these too (the OWNER RIGHTS entry), so that the user cannot grant
// themselves more. The system and administrators keep every right.
inline constexpr DWORD kUserProcessRights = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
inline constexpr DWORD kUserThreadRights = SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION;
// PROCESS_ALL_ACCESS and THREAD_ALL_ACCESS as Windows since Vista have them.
inline constexpr DWORD kAllGuardRights = STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFF;
// The guard's token: what a program needs of its own token (query it, duplicate and
// impersonate it), never a change of its default permissions or groups, which would open
// the guard's later threads again, nor of its privileges. Any program of the user's that
// may query the guard's process can open its token with these; with
// TOKEN_ADJUST_PRIVILEGES it could remove the shutdown privilege (SE_PRIVILEGE_REMOVED) and
// make every reboot and shutdown of the guard fail. The service turns that privilege on
// before the start instead (MakeGuardToken).
inline constexpr DWORD kUserTokenRights =
    READ_CONTROL | TOKEN_QUERY | TOKEN_QUERY_SOURCE | TOKEN_DUPLICATE | TOKEN_IMPERSONATE;
inline constexpr DWORD kAllTokenRights = TOKEN_ALL_ACCESS;

// The permissions the service gives a guard: one for its process and one for its first
// thread; the thread's permissions are also the token's default, so every later thread
// (and other object the guard makes without permissions of its own) has them too.
struct GuardSecurity {
    UniqueSecurityDescriptor process;
    UniqueSecurityDescriptor thread;
    UniqueSecurityDescriptor token;
    PACL defaultDacl = nullptr;  // inside thread
};

// The SDDL text of the permissions for a user (SID as "S-1-5-..."): allRights for the
// system and administrators, userRights for the user and the owner.
std::wstring GuardSecurityText(const std::wstring& userSid, DWORD allRights, DWORD userRights);

// Builds both for the user whose SID is given (as bytes); the failed call's name and
// error when one fails.
struct GuardSecurityResult {
    std::optional<GuardSecurity> security;
    const char* failedStep = "";
    DWORD error = 0;
};
GuardSecurityResult MakeGuardSecurity(const std::vector<std::uint8_t>& userSid);

}  // namespace dozewarden::win32
