#pragma once

#include <cstdint>

namespace dozewarden::win32 {

// Ends the Windows session by force: log off, shut down, reboot or power off.
// Made for one call and dropped afterwards.
class clsExitWindows {
public:
    // Enables the shutdown privilege, then asks for the session end that aOption
    // names (0 log off, 1 shut down, 2 reboot, 8 power off; others end nothing).
    void ExitWindows(std::int32_t aOption);

private:
    void EnableShutdownPrivilege();
};

// Locks the workstation.
void LockComputer();

}  // namespace dozewarden::win32
