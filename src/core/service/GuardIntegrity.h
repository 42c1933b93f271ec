#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/SessionControl.h"

namespace dozewarden {

// Integrity levels, as the last part of their label SIDs (S-1-16-N).
inline constexpr std::uint32_t kIntegrityLow = 0x1000;
inline constexpr std::uint32_t kIntegrityMedium = 0x2000;
inline constexpr std::uint32_t kIntegrityHigh = 0x3000;

// The level the service gives a guard, from that of the user's token (empty when it
// could not be read): one above the user's programs where they run at Medium (Medium
// Plus included), so that Windows keeps their messages, hooks and handles away from the
// guard; empty, the user's own level, otherwise: an elevated token's programs are at High
// already (and a user's process is never raised to System), and a token below Medium is
// none a session's user logs on with.
std::optional<std::uint32_t> GuardIntegrityFor(std::optional<std::uint32_t> userLevel);

// The warning when the guard could not be raised: it runs at the user's level.
std::string GuardIntegrityKeptText(const CallFailure& failure);
// 1013: the guards start with the service's environment, the user's could not be made.
std::string GuardEnvironmentKeptText(const CallFailure& failure);

}  // namespace dozewarden
