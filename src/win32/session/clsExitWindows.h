#pragma once

#include <cstdint>
#include <optional>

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

// Enables the shutdown privilege in this process's token; the failed step, if any.
std::optional<CallFailure> EnableShutdownPrivilege();

// Locks the workstation.
SessionResult LockComputer();

}  // namespace dozewarden::win32
