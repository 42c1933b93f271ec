/*
 * Drives the bookkeeping of disconnected sessions with times passed in as milliseconds, so no test
 * waits. A session enters with Disconnected, TakeDue hands out its id once its limit has run out,
 * StillDue confirms it against a limit read again, and LogOffDone records the attempt and sets the
 * retry. The session stays on the books until Ended or Connected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/DisconnectedSessions.h"

namespace dozewarden {
namespace {

using Ids = std::vector<std::uint32_t>;
constexpr ServiceTime kLimit = 60000;
constexpr ServiceTime kRetry = 60000;

TEST(DisconnectedSessions, LogsOffASessionDisconnectedForItsWholeLimitAndNoOther) {
    // One session's events and when its log-off comes due (-1: never within 10 minutes).
    enum What { kDisconnect, kConnect, kEnd };
    struct Row {
        std::string what;
        std::vector<std::pair<ServiceTime, What>> events;
        ServiceTime limit;
        ServiceTime due;
    };
    const Row rows[] = {
        {"disconnected at 5 s", {{5000, kDisconnect}}, kLimit, 65000},
        {"reconnected before the limit", {{5000, kDisconnect}, {64900, kConnect}}, kLimit, -1},
        {"reconnected and disconnected again counts anew",
         {{0, kDisconnect}, {30000, kConnect}, {40000, kDisconnect}}, kLimit, 100000},
        {"a second disconnect notice keeps the first time",
         {{0, kDisconnect}, {50000, kDisconnect}}, kLimit, 60000},
        {"logged off meanwhile", {{0, kDisconnect}, {10000, kEnd}}, kLimit, -1},
        {"no limit: never", {{0, kDisconnect}}, 0, -1},
        {"a negative limit: never", {{0, kDisconnect}}, -5000, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DisconnectedSessions sessions;
        std::size_t next = 0;
        ServiceTime due = -1;
        // Steps of 100 ms hit every event time in the rows exactly, so an event is applied at its
        // own time.
        for (ServiceTime now = 0; now <= 600000 && due < 0; now += 100) {
            // Events go in before the due check of the same step.
            for (; next < row.events.size() && row.events[next].first <= now; ++next) {
                switch (row.events[next].second) {
                    case kDisconnect:
                        sessions.Disconnected(7, now, row.limit);
                        break;
                    case kConnect:
                        sessions.Connected(7);
                        break;
                    case kEnd:
                        sessions.Ended(7);
                        break;
                }
            }
            // A positive wait skips the check, so a wait reported too long would make the log-off
            // late and fail the row. With no wait at all TakeDue is still asked, and must hand out
            // nothing.
            if (const auto wait = sessions.TimeUntilNext(now); wait && *wait > 0) continue;
            if (sessions.TakeDue(now) == Ids{7}) due = now;
        }
        EXPECT_EQ(due, row.due);
    }
}

TEST(DisconnectedSessions, HandsOutEachDueSessionOnceEarliestFirstAndRetriesRefusals) {
    DisconnectedSessions sessions;
    // Due times are 60000 for session 3, 61000 for session 2 and 500 + 120000 = 120500 for session
    // 9.
    sessions.Disconnected(3, 0, kLimit);
    sessions.Disconnected(2, 1000, kLimit);
    sessions.Disconnected(9, 500, 2 * kLimit);
    EXPECT_EQ(sessions.TimeUntilNext(0), std::optional<ServiceTime>(kLimit));
    // Session 2 is due at exactly this moment, which counts as due. Session 3 comes first by its
    // earlier time, despite the higher id.
    EXPECT_EQ(sessions.TakeDue(61000), (Ids{3, 2}));
    EXPECT_EQ(sessions.TakeDue(61000), Ids{});
    // Sessions handed out no longer count towards the wait, which leaves session 9.
    EXPECT_EQ(sessions.TimeUntilNext(61000), std::optional<ServiceTime>(120500 - 61000));
    ASSERT_TRUE(sessions.StillDue(3, 61000, kLimit));
    ASSERT_TRUE(sessions.StillDue(2, 61000, kLimit));
    // Refused: reported, due again a retry later; the same failure again is not reported.
    EXPECT_TRUE(sessions.LogOffDone(3, 61000, kRetry, std::string("WTSLogoffSession 5")));
    // No error text means nothing to report, yet the session is not finished: it comes up for
    // retry below until Ended removes it.
    EXPECT_FALSE(sessions.LogOffDone(2, 61000, kRetry, std::nullopt));
    EXPECT_EQ(sessions.Attempts(3), 1);
    EXPECT_EQ(sessions.TakeDue(121000), (Ids{9, 2, 3}));  // by due time, then id
    ASSERT_TRUE(sessions.StillDue(3, 121000, kLimit));
    EXPECT_FALSE(sessions.LogOffDone(3, 121000, kRetry, std::string("WTSLogoffSession 5")));
    // Session 2's first failure, so it is reported although session 3 has failed before.
    EXPECT_TRUE(sessions.LogOffDone(2, 121000, kRetry, std::string("WTSLogoffSession 1")));
    // The second attempt does not move the time of the first, and the disconnection still counts
    // from 0.
    EXPECT_EQ(sessions.FirstAttemptAt(3), 61000);
    EXPECT_EQ(sessions.DisconnectedFor(3, 121000), 121000);
    // The log-off happened: gone for good.
    sessions.Ended(3);
    sessions.Ended(2);
    EXPECT_TRUE(sessions.StillDue(9, 121000, 2 * kLimit));
    sessions.Ended(9);
    EXPECT_EQ(sessions.Count(), 0U);
    EXPECT_EQ(sessions.TimeUntilNext(121000), std::nullopt);
}

TEST(DisconnectedSessions, ALimitReadAgainMovesTheLogOffFromTheDisconnection) {
    DisconnectedSessions sessions;
    sessions.Disconnected(4, 0, 0);  // no limit when it disconnected
    EXPECT_EQ(sessions.TimeUntilNext(0), std::nullopt);
    sessions.SetLimit(4, kLimit);  // a policy now sets one: counted from the disconnection
    EXPECT_EQ(sessions.TimeUntilNext(30000), std::optional<ServiceTime>(30000));
    sessions.SetLimit(4, 2 * kLimit);
    EXPECT_EQ(sessions.TakeDue(60000), Ids{});
    // Due, but read again at the last moment the user's policy gives it longer.
    EXPECT_EQ(sessions.TakeDue(120000), Ids{4});
    // 3 * 60000 counted from the disconnection at 0 gives 180000, so the session goes back to
    // waiting with 60000 left.
    EXPECT_FALSE(sessions.StillDue(4, 120000, 3 * kLimit));
    EXPECT_EQ(sessions.TimeUntilNext(120000), std::optional<ServiceTime>(kLimit));
    EXPECT_EQ(sessions.TakeDue(180000), Ids{4});
    EXPECT_FALSE(sessions.StillDue(4, 180000, 0));  // turned off meanwhile
    EXPECT_EQ(sessions.TimeUntilNext(180000), std::nullopt);
    // Without a limit the session has no due time but is still tracked, so a later limit could
    // apply to it.
    EXPECT_TRUE(sessions.IsDisconnected(4));
}

// A log-off already asked for (and refused) stays on its retry: a longer limit read again
// at the retry does not put it off, only a limit turned off does.
TEST(DisconnectedSessions, ARefusedLogOffIsRetriedWhateverLongerLimitIsReadAgain) {
    DisconnectedSessions sessions;
    sessions.Disconnected(5, 0, kLimit);
    ASSERT_EQ(sessions.TakeDue(kLimit), Ids{5});
    ASSERT_TRUE(sessions.StillDue(5, kLimit, kLimit));
    sessions.LogOffDone(5, kLimit, kRetry, std::string("WTSLogoffSession 5"));
    ASSERT_EQ(sessions.TakeDue(kLimit + kRetry), Ids{5});
    // Counted from the disconnection, the new limit would end at 600000, but the attempt already
    // made keeps the session due at 120000.
    EXPECT_TRUE(sessions.StillDue(5, kLimit + kRetry, 10 * kLimit));
    sessions.LogOffDone(5, kLimit + kRetry, kRetry, std::string("WTSLogoffSession 5"));
    ASSERT_EQ(sessions.TakeDue(kLimit + 2 * kRetry), Ids{5});
    EXPECT_FALSE(sessions.StillDue(5, kLimit + 2 * kRetry, 0));
    EXPECT_EQ(sessions.TimeUntilNext(kLimit + 2 * kRetry), std::nullopt);
}

}  // namespace
}  // namespace dozewarden
