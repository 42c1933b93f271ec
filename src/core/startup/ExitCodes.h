#pragma once

#include <cstdint>

namespace dozewarden {

// Exit codes of the guard that a program starting it (the service) relies on. Start-up
// failures exit with the failed call's Windows error code; a process ended from outside
// has whatever code its killer chose (taskkill /f: 1 on Windows, 0 under Wine).

// The action "nothing" ran: the guard is not to be started again in the session. Bit 29
// marks a code of the program's own, so that it is neither a Windows error code nor the
// 0 or 1 of a process ended from outside or of a message loop that ended.
inline constexpr std::uint32_t kExitCodeEndedByAction = 0x2000D001U;
// Another guard already runs in this session (ERROR_ALREADY_EXISTS): a guard started by
// hand beside the service's.
inline constexpr std::uint32_t kExitCodeAlreadyRunning = 183;
// The code the service ends its guards with when it stops.
inline constexpr std::uint32_t kExitCodeEndedByService = 0x2000D003U;
// The code the service ends a guard with that gave no sign of life.
inline constexpr std::uint32_t kExitCodeNoSignOfLife = 0x2000D004U;

}  // namespace dozewarden
