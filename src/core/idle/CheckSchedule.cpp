#include "idle/CheckSchedule.h"

#include <algorithm>

namespace dozewarden {

std::uint32_t NextCheckDelay(const ScheduleFacts& facts) {
    // Behind the lock screen nothing shows and the action is done: the unlock wakes the
    // checks, and the tick tells at the next one when the user came back.
    if (facts.sessionLocked && facts.tickReadable) {
        return kLongestWaitMs;
    }
    // Without the tick only the keys' pressed-since bits and the cursor tell, and
    // they must be asked every second; during the warning and after the action the
    // count and the user's return are due every second.
    if (!facts.tickReadable || facts.warningShown || facts.actionTaken) {
        return kCheckIntervalMs;
    }
    // Whichever comes first, the warning or the action (a warning period below zero
    // shows only after the limit). A check uses the idle time the check before it
    // measured, and rounds it: the check two intervals before the moment is early
    // enough for either.
    const std::int64_t firstDue = std::min(facts.timeoutSeconds - facts.warningSeconds,
                                           facts.timeoutSeconds);
    constexpr std::int64_t kIntervalsEarly = 2;
    const std::int64_t dueIntervals = firstDue - kIntervalsEarly;
    const std::int64_t idleMs = static_cast<std::int64_t>(facts.now - facts.idleStart);
    const std::int64_t aheadMs = dueIntervals * 1000 - idleMs;  // exact in 64 bits
    if (dueIntervals <= 0 || aheadMs <= static_cast<std::int64_t>(kCheckIntervalMs)) {
        return kCheckIntervalMs;
    }
    // Whole intervals only, rounded down: never later than the due check.
    const std::int64_t intervals = aheadMs / kCheckIntervalMs;
    const std::int64_t delay = std::min<std::int64_t>(intervals * kCheckIntervalMs, kLongestWaitMs);
    return static_cast<std::uint32_t>(std::max<std::int64_t>(delay, kCheckIntervalMs));
}

std::uint64_t FirstCheckAfterInput(std::uint64_t now, std::uint64_t previousCheck,
                                   std::uint32_t lastInputTick) {
    // The tick is the clock's low 32 bits; its age wraps correctly in 32 bits.
    const std::uint32_t age = static_cast<std::uint32_t>(now) - lastInputTick;
    const std::uint64_t sincePrevious = now > previousCheck ? now - previousCheck : 0;
    // A tick older than the previous check (injected input can carry any tick) came
    // after it as far as the checks can tell.
    if (sincePrevious == 0 || age >= sincePrevious) {
        return now;
    }
    // The grid's checks before this one lie whole intervals back.
    return now - (age / kCheckIntervalMs) * kCheckIntervalMs;
}

std::optional<std::uint32_t> SoonestMomentMs(
    std::initializer_list<std::optional<std::uint64_t>> dueInMs) {
    std::optional<std::uint64_t> next;
    for (const std::optional<std::uint64_t>& due : dueInMs) {
        if (due && (!next || *due < *next)) next = due;
    }
    if (!next) return std::nullopt;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*next, kLongestWaitMs));
}

bool WheelWatchNeeded(bool tickReadable, bool warningShown) {
    return !tickReadable || warningShown;
}

}  // namespace dozewarden
