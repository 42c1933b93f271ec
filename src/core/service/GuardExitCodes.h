#pragma once

#include <cstdint>

namespace dozewarden {

// Exit codes by which a guard (dozewarden.exe) tells the service why it ended. Bit 29
// marks an application's own code, so neither can be mistaken for a Windows error code
// that a failed start-up returns, nor for the 1 that taskkill leaves.

// The action "nothing" ran: the administrator chose that the guard simply ends, so the
// service does not start it again in that session.
inline constexpr std::uint32_t kGuardExitNothingAction = 0x2000D001U;

// Another guard already runs in the session (the one-per-session rule): the session is
// guarded, but not by a process the service can watch.
inline constexpr std::uint32_t kGuardExitAlreadyRunning = 0x2000D002U;

// The code the service ends its guards with when it stops.
inline constexpr std::uint32_t kGuardExitServiceStopped = 0x2000D003U;

}  // namespace dozewarden
