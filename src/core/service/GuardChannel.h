#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/GuardReport.h"

namespace dozewarden {

// What the service tells a guard it starts, in the guard's environment (the service sets
// the variable for every start, over any value of the user's own environment):
// - lifeEvent: an event handle the guard inherits and sets at every check, its sign of life.
//   The event has no name and the user cannot open the guard's process, so no program of
//   the user's can give the sign for a guard that stopped checking.
// - longestWaitMs: the guard checks at least this often; the service expects a sign within
//   two of these waits.
// - guardedSince: set for every guard after the session's first: the service's tick
//   (GetTickCount64) at which the session's first guard started. The guard then counts
//   the idle time from the session's last input, never from before this moment.
// - quiet: the guard writes no start entries (the service's hourly summary counts it).
// - report: a section handle the guard inherits, one ReportBlock that it rewrites at every
//   check (GuardReport). The section has no name and only the service and this guard hold
//   it, so no program of the user's can read or write it.
// - carried: with a guard after the session's first, what the guard before it last
//   reported of the idle period (input=, held=, warned=).
// A guard started by hand has no such variable; one that a user gives it only changes
// that hand-started guard, which the service does not keep.
struct GuardChannel {
    std::uint64_t lifeEvent = 0;
    std::uint32_t longestWaitMs = 60'000;
    std::optional<std::uint64_t> guardedSince;
    bool quiet = false;
    std::optional<std::uint64_t> report;
    std::optional<IdleFacts> carried;

    bool operator==(const GuardChannel&) const = default;
};

inline constexpr std::string_view kGuardChannelVariable = "DOZEWARDEN_GUARD";

// The bounds of SignOfLifeSeconds, the service's value for the longest wait between two
// signs of life: the one rule for what the service may tell its guards and what they accept.
inline constexpr std::uint32_t kSignOfLifeShortestSeconds = 1;
inline constexpr std::uint32_t kSignOfLifeLongestSeconds = 60;

// The longest wait in milliseconds for a SignOfLifeSeconds value; empty outside the bounds.
std::optional<std::uint32_t> SignOfLifeWaitMs(std::uint64_t seconds);

// "life=1234 wait=60000 since=98765 quiet=1 report=88 input=98000 held=0 warned=4000"
// (since, report and the carried facts only when set).
std::string GuardChannelText(const GuardChannel& channel);

// The channel read back; empty when the text is not one GuardChannelText makes: every
// field a known name with a whole decimal number, life and wait present, wait within the
// bounds of SignOfLifeSeconds, quiet 0 or 1, the carried facts all three or none.
std::optional<GuardChannel> ParseGuardChannel(std::string_view text);

}  // namespace dozewarden
