#pragma once

#include <cstdint>
#include <optional>

#include "common/WindowsApi.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// Ends the Windows session by force: log off, shut down, reboot or power off.
// Made for one call and dropped afterwards.
class clsExitWindows {
public:
    // Enables the shutdown privilege, then asks for the session end that aOption
    // names (0 log off, 1 shut down, 2 reboot, 8 power off; others end nothing).
    SessionResult ExitWindows(std::int32_t aOption);

};

// Enables the shutdown privilege in this process's token; the failed step, if any. A token
// that may not be opened to change its privileges (a guard's, whose privilege the service
// turned on) is no failure while the privilege is enabled.
std::optional<CallFailure> EnableShutdownPrivilege();

// Enables the shutdown privilege in token (opened with TOKEN_ADJUST_PRIVILEGES); the failed
// step, if any, ERROR_NOT_ALL_ASSIGNED when the token does not hold the privilege.
std::optional<CallFailure> EnableShutdownPrivilegeIn(HANDLE token);

// Whether the shutdown privilege is enabled in token (opened with TOKEN_QUERY): false when
// disabled or not held, empty when the token cannot be read.
std::optional<bool> ShutdownPrivilegeEnabled(HANDLE token);

// Locks the workstation.
SessionResult LockComputer();

}  // namespace dozewarden::win32
