#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "service/NoUserTimer.h"

namespace dozewarden {
namespace {

constexpr ServiceTime kLimit = 10000;
constexpr ServiceTime kRetry = 60000;

// The first moment, checked each 100 ms from `from` on, at which the action is due, with
// the observations made at their times; -1 when it never is before `until`.
ServiceTime FirstDue(NoUserTimer& timer, const std::vector<std::pair<ServiceTime, bool>>& seen,
                     ServiceTime from, ServiceTime until) {
    std::size_t next = 0;
    for (ServiceTime now = from; now <= until; now += 100) {
        while (next < seen.size() && seen[next].first <= now) {
            timer.Observe(seen[next].first, seen[next].second);
            ++next;
        }
        if (timer.Due(now, kLimit)) return now;
    }
    return -1;
}

TEST(NoUserTimer, ActsOnlyAfterTheWholeLimitWithoutUseAndNotBeforeTheLimitAfterTheStart) {
    struct Row {
        std::string what;
        std::vector<std::pair<ServiceTime, bool>> seen;  // (time, in use) as the service saw
        ServiceTime due;
    };
    const Row rows[] = {
        {"nobody ever: the limit after the service's start", {{0, false}}, 10000},
        {"nothing seen at all counts from the start too", {}, 10000},
        {"a user all the time: never", {{0, true}, {30000, true}}, -1},
        {"a user from the start who leaves at 4 s", {{0, true}, {4000, false}}, 14000},
        {"a logon at 9.9 s, just before the action, and a log-off at 12 s",
         {{0, false}, {9900, true}, {12000, false}}, 22000},
        {"a short logon at 3 s does not shorten the wait after the start",
         {{3000, true}, {3500, false}}, 13500},
        {"a logoff seen without the logon (missed event) counts from the logoff",
         {{0, false}, {5000, false}}, 10000},
        {"in use seen again and again keeps it off until the last free sighting",
         {{1000, true}, {2000, true}, {8000, true}, {9000, false}}, 19000},
        {"a guard without a session is use all the same (the service says so)",
         {{0, true}}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NoUserTimer timer(0);
        EXPECT_EQ(FirstDue(timer, row.seen, 0, 40000), row.due);
    }
}

TEST(NoUserTimer, ASessionAppearingAndGoingAtAnyMomentDelaysTheActionByTheWholeLimit) {
    // A user logs on at `on` and off `stay` later, for every half second of the first 20 s.
    // Before the action came due, the action follows the whole limit after the log-off,
    // never earlier; a logon seen after it came due is too late to stop it in this replay.
    for (ServiceTime on = 0; on <= 20000; on += 500) {
        for (const ServiceTime stay : {ServiceTime{0}, ServiceTime{100}, ServiceTime{7000}}) {
            SCOPED_TRACE("logon at " + std::to_string(on) + ", stay " + std::to_string(stay));
            NoUserTimer timer(0);
            const ServiceTime off = on + stay;
            const ServiceTime due = FirstDue(timer, {{on, true}, {off, false}}, 0, 60000);
            EXPECT_EQ(due, on <= kLimit ? off + kLimit : kLimit);
            EXPECT_EQ(timer.TimeUntilDue(due, kLimit), std::optional<ServiceTime>(0));
        }
    }
}

TEST(NoUserTimer, SleepsUntilTheActionCanBeDueAndNotAtAllWhileInUseOrOff) {
    NoUserTimer timer(1000);
    EXPECT_EQ(timer.TimeUntilDue(1000, kLimit), std::optional<ServiceTime>(kLimit));
    EXPECT_EQ(timer.TimeUntilDue(4000, kLimit), std::optional<ServiceTime>(7000));
    EXPECT_EQ(timer.TimeUntilDue(4000, 0), std::nullopt);
    EXPECT_FALSE(timer.Due(50000, 0));
    timer.Observe(5000, true);
    EXPECT_EQ(timer.TimeUntilDue(6000, kLimit), std::nullopt);
    EXPECT_EQ(timer.UnusedFor(6000), 0);
    timer.Observe(6000, false);
    EXPECT_EQ(timer.TimeUntilDue(6000, kLimit), std::optional<ServiceTime>(kLimit));
    EXPECT_EQ(timer.UnusedFor(8500), 2500);
    // A resume from sleep starts the count again.
    timer.Restart(15000);
    EXPECT_FALSE(timer.Due(24999, kLimit));
    EXPECT_TRUE(timer.Due(25000, kLimit));
}

TEST(NoUserTimer, ARefusedActionIsRetriedAndReportedOncePerKindOfFailure) {
    NoUserTimer timer(0);
    ASSERT_TRUE(timer.Due(kLimit, kLimit));
    EXPECT_TRUE(timer.Attempted(kLimit, kRetry, std::string("ExitWindowsEx 5")));
    EXPECT_FALSE(timer.Due(kLimit + kRetry - 1, kLimit));
    EXPECT_EQ(timer.TimeUntilDue(kLimit + 1000, kLimit), std::optional<ServiceTime>(kRetry - 1000));
    ASSERT_TRUE(timer.Due(kLimit + kRetry, kLimit));
    EXPECT_FALSE(timer.Attempted(kLimit + kRetry, kRetry, std::string("ExitWindowsEx 5")));
    EXPECT_TRUE(timer.Attempted(kLimit + 2 * kRetry, kRetry, std::string("ExitWindowsEx 1115")));
    EXPECT_TRUE(timer.LastAttemptFailed());
    // Accepted: no report, but tried again later in case the machine stayed up.
    EXPECT_FALSE(timer.Attempted(kLimit + 3 * kRetry, kRetry, std::nullopt));
    EXPECT_EQ(timer.Attempts(), 4);
    EXPECT_EQ(timer.FirstAttemptAt(), kLimit);
    EXPECT_TRUE(timer.Due(kLimit + 4 * kRetry, kLimit));
    // A user coming meanwhile ends the run; the next one is reported afresh.
    timer.Observe(kLimit + 4 * kRetry, true);
    timer.Observe(kLimit + 4 * kRetry + 1, false);
    EXPECT_EQ(timer.Attempts(), 0);
    EXPECT_FALSE(timer.Due(kLimit + 4 * kRetry + kLimit, kLimit));
    EXPECT_TRUE(timer.Due(kLimit + 4 * kRetry + 1 + kLimit, kLimit));
    EXPECT_TRUE(timer.Attempted(kLimit + 5 * kRetry, kRetry, std::string("ExitWindowsEx 5")));
}

}  // namespace
}  // namespace dozewarden
