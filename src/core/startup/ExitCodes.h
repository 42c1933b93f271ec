#pragma once

#include <cstdint>

namespace dozewarden {

// Exit codes of the guard that a program starting it may rely on. Start-up failures
// exit with the failed call's Windows error code; a process ended from outside has
// whatever code its killer chose.
inline constexpr std::uint32_t kExitCodeEndedByAction = 0;  // the action "nothing" ran
inline constexpr std::uint32_t kExitCodeAlreadyRunning = 183;  // ERROR_ALREADY_EXISTS

}  // namespace dozewarden
