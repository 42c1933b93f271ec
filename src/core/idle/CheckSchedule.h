#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace dozewarden {

// The check runs once a second whenever its result can change something; while the
// user is known to be active or idle far from the warning, the session's last-input
// tick makes the seconds in between predictable, and the check can wait.

inline constexpr std::uint32_t kCheckIntervalMs = 1000;
// The longest wait between two checks. The tick cannot go back and the clock counts
// on through sleep, but a wake-up that never comes (a notification lost, a tick that
// a system fails to update) must not leave the session unwatched for long; one check
// a minute costs nothing that can be measured.
inline constexpr std::uint32_t kLongestWaitMs = 60'000;

// What the next check depends on.
struct ScheduleFacts {
    bool tickReadable = false;  // the last-input tick was read at this check
    bool warningShown = false;
    bool actionTaken = false;
    bool sessionLocked = false;  // the action locked the session and nothing shows
    std::uint64_t idleStart = 0;  // clock reading at which the idle period began
    std::uint64_t now = 0;        // clock reading of this check
    std::int64_t timeoutSeconds = 0;
    std::int64_t warningSeconds = 0;
};

// Milliseconds from this check to the next: a whole number of check intervals, so
// that the checks stay on the grid of once-a-second checks, and early rather than
// late: the check before the one that would show the warning or act.
std::uint32_t NextCheckDelay(const ScheduleFacts& facts);

// The clock reading of the first once-a-second check after input at lastInputTick,
// as the checks of the grid that ends with this one (at now) would have seen it, and
// not before the previous check that ran (at previousCheck).
std::uint64_t FirstCheckAfterInput(std::uint64_t now, std::uint64_t previousCheck,
                                   std::uint32_t lastInputTick);

// The wait of the checks' loop until the soonest of its moments that no object brings (a
// held entry, a check whose timer could not be set), each given in milliseconds from now;
// never longer than kLongestWaitMs, and none while no moment is due.
std::optional<std::uint32_t> SoonestMomentMs(
    std::initializer_list<std::optional<std::uint64_t>> dueInMs);

// Whether the checks watch the wheel themselves (raw input). The last-input tick covers the
// wheel; raw input is needed only without it, and while the warning shows: the check after
// the show cannot tell a wheel turn from the tick the show itself may cause. Either way
// nobody is working, so the wake-ups that raw input brings at every mouse movement cost
// nothing.
bool WheelWatchNeeded(bool tickReadable, bool warningShown);

}  // namespace dozewarden
