#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "entries/GuardTexts.h"
#include "service/GuardKeeper.h"
#include "service/ServiceEntries.h"
#include "service/ServiceTexts.h"
#include "session/ActionTable.h"
#include "session/OtherSessions.h"
#include "session/SessionChangeCodes.h"
#include "startup/ExitCodes.h"

namespace dozewarden {
namespace {

using enum SessionState;

TEST(SessionsToGuard, EverySessionWithAUserButServicesAndTheConsoleWhenUnlisted) {
    struct Row {
        std::string what;
        SessionList list;
        std::uint32_t console;
        std::vector<std::uint32_t> guarded;
    };
    const SessionInfo services{0, kDisconnected, "", "", false};
    const SessionInfo consoleUser{1, kActive, "alice", "LAB", false};
    const SessionInfo remoteUser{3, kActive, "bob", "LAB", true};
    const SessionInfo switchedAway{2, kDisconnected, "carol", "LAB", false};
    const SessionInfo logonScreen{4, kConnected, "", "", false};
    const SessionInfo listener{65536, kListen, "", "", false};
    const Row rows[] = {
        {"users at the console, remote and switched away",
         {true, 0, {services, consoleUser, switchedAway, remoteUser, listener}},
         1,
         {1, 2, 3}},
        {"a logon screen at the console needs no guard",
         {true, 0, {services, logonScreen, remoteUser}},
         4,
         {3}},
        {"an empty list: the console session, as under Wine", {true, 0, {}}, 1, {1}},
        {"a failed list: the console session", {false, 5, {}}, 1, {1}},
        {"nobody at the console and nothing listed", {true, 0, {}}, 0xFFFFFFFFU, {}},
        {"the console is session 0", {false, 5, {}}, 0, {}},
        {"services never, even with a name",
         {true, 0, {{0, kActive, "SYSTEM", "NT", false}}},
         0xFFFFFFFFU,
         {}},
        {"a named user in a session going down or being reset: nobody can say they left",
         {true, 0, {{7, kDown, "x", "", false}, {8, kReset, "y", "", false}}},
         0xFFFFFFFFU,
         {7, 8}},
        {"a session listed twice counts once", {true, 0, {remoteUser, remoteUser}}, 3, {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SessionsToGuard(row.list, row.console), row.guarded);
    }
}

TEST(MeaningOfSessionChange, LogonsNeedAGuardLogoffsEndItTheRestChangeNothing) {
    using enum SessionChangeCode;
    const std::pair<SessionChangeCode, SessionChange> rows[] = {
        {kConsoleConnect, SessionChange::kNeedsGuard},
        {kConsoleDisconnect, SessionChange::kNone},
        {kRemoteConnect, SessionChange::kNeedsGuard},
        {kRemoteDisconnect, SessionChange::kNone},
        {kLogon, SessionChange::kLoggedOn},
        {kLogoff, SessionChange::kEnded},
        {kLock, SessionChange::kNone},
        {kUnlock, SessionChange::kNeedsGuard},
        {kRemoteControl, SessionChange::kNone},
        {kCreate, SessionChange::kNone},
        {kTerminate, SessionChange::kNone},
        {SessionChangeCode{0}, SessionChange::kNone},
        {SessionChangeCode{0xFFFFFFFFU}, SessionChange::kNone},
    };
    for (const auto& [code, meaning] : rows) {
        SCOPED_TRACE(CodeNumber(code));
        EXPECT_EQ(MeaningOfSessionChange(CodeNumber(code)), meaning);
    }
}

constexpr std::uint32_t kSession = 2;
constexpr std::uint32_t kKilled = 1;  // what taskkill /f leaves
constexpr ServiceTime kHour = 3600000;

// Drives a keeper through the life of one session and collects the entries it asks for.
struct SessionLife {
    void LogOn() { keeper_.SessionLoggedOn(kSession, now_); }
    // A user came back to the session (a connect or an unlock).
    void Return() { keeper_.SessionNeedsGuard(kSession, now_); }
    void ExpectNoStart() {
        EXPECT_TRUE(keeper_.TakeDueStarts(now_ + kHour).empty());
    }

    // Waits for the next due start of the session and answers it.
    // state: with kNoUser, the session's state as Windows then reports it (empty: gone).
    StartRequest Start(StartOutcome outcome = StartOutcome::kStarted,
                       std::optional<SessionState> state = std::nullopt) {
        return Start(outcome, state ? SessionStateQuery::Known(*state) : SessionStateQuery::Gone());
    }
    StartRequest Start(StartOutcome outcome, const SessionStateQuery& state) {
        StartRequest request = NextStart();
        StartResult result;
        result.outcome = outcome;
        result.processId = ++processId_;
        if (outcome == StartOutcome::kFailed) {
            result.failedStep = "CreateProcessAsUserW";
            result.error = 5;
        }
        if (outcome == StartOutcome::kNoUser) {
            result.failedStep = "WTSQueryUserToken";
            result.error = 1008;
            result.sessionState = state;
        }
        Take(keeper_.StartDone(kSession, result, now_));
        return request;
    }

    StartRequest NextStart() {
        for (int i = 0; i < 100; ++i) {
            std::vector<StartRequest> due = keeper_.TakeDueStarts(now_);
            if (!due.empty()) {
                EXPECT_EQ(due.size(), 1U);
                return due.front();
            }
            const std::optional<ServiceTime> wait = keeper_.TimeUntilNextDue(now_);
            if (!wait) break;
            now_ += std::max<ServiceTime>(*wait, 1);
        }
        ADD_FAILURE() << "no start comes";
        return {};
    }

    void End(ServiceTime ranFor, std::uint32_t code, bool nothingPossible = true) {
        now_ += ranFor;
        Take(keeper_.GuardEnded(kSession, code, now_, nothingPossible));
    }

    // The guard gives no more signs of life until the service ends it.
    void MissSign() {
        StopSigns();
        Take(keeper_.EndTried(kSession, true, "", 0, now_));
        End(10, kExitCodeNoSignOfLife);
    }

    // Looks until the keeper asks for the silent guard's end.
    void StopSigns() {
        for (int look = 0; look < 100; ++look) {
            now_ += *keeper_.TimeUntilNextDue(now_);
            ASSERT_EQ(keeper_.SignsDue(now_), std::vector<std::uint32_t>{kSession});
            if (keeper_.CheckLooked(kSession, now_)) return;
            if (!keeper_.SignLookDue(kSession, now_)) continue;
            if (keeper_.SignLooked(kSession, false, now_)) return;
        }
        ADD_FAILURE() << "the silent guard is never ended";
    }

    // The service's next try to end the silent guard, when the keeper asks for it: refused
    // (TerminateProcess, error 5) or accepted. Nothing else is due before it.
    void EndAgain(bool ended) {
        const std::optional<ServiceTime> wait = keeper_.TimeUntilNextDue(now_);
        ASSERT_TRUE(wait) << "no retry of the end is due";
        EXPECT_EQ(*wait, timings_.endRetry);
        now_ += *wait;
        EXPECT_TRUE(keeper_.SignsDue(now_).empty());
        ASSERT_EQ(keeper_.EndsDue(now_), std::vector<std::uint32_t>{kSession});
        Take(keeper_.EndTried(kSession, ended, ended ? "" : "TerminateProcess", ended ? 0 : 5,
                              now_));
    }
    void RefuseEnd() {
        Take(keeper_.EndTried(kSession, false, "TerminateProcess", 5, now_));
    }

    void Wait(ServiceTime milliseconds) {
        now_ += milliseconds;
        Take(keeper_.TakeDueSummaries(now_));
    }

    void LogOff() { Take(keeper_.SessionEnded(kSession, now_)); }

    void Take(const std::vector<KeeperNote>& notes) {
        for (const KeeperNote& note : notes) {
            EXPECT_EQ(note.sessionId, kSession);
            notes_.push_back(note);
            ids_.push_back(ServiceEntryFor(note, "LAB\\alice", timings_).eventId);
        }
    }

    KeeperTimings timings_;
    GuardKeeper keeper_{timings_};
    ServiceTime now_ = 5000000;
    std::uint32_t processId_ = 100;
    std::vector<KeeperNote> notes_;
    std::vector<std::int32_t> ids_;
};

class GuardKeeperTest : public ::testing::Test, protected SessionLife {};

TEST_F(GuardKeeperTest, EveryEndOfAGuardAndEveryStretchWithoutOneHasItsEntry) {
    struct Row {
        std::string what;
        void (*steps)(SessionLife&);
        std::vector<std::int32_t> ids;
    };
    using T = SessionLife;
    const Row rows[] = {
        {"a logon",
         [](T& t) {
             t.LogOn();
             t.Start();
         },
         {kEventGuardStarted}},
        {"a connect to a session it did not keep: its first guard",
         [](T& t) {
             t.Return();
             t.Start();
         },
         {kEventGuardStarted}},
        {"an unlock while the guard runs starts nothing more",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.Return();
             t.ExpectNoStart();
         },
         {kEventGuardStarted}},
        {"an unlock after \"nothing\": the session stays without a guard",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(300000, kExitCodeEndedByAction);
             t.Return();
             t.ExpectNoStart();
         },
         {kEventGuardStarted, kEventGuardNotRestarted}},
        {"ended by force and restarted",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(600000, kKilled);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardRestarted}},
        {"the window closed (code 0) is no \"nothing\" either",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(600000, 0);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardRestarted}},
        {"the action \"nothing\", then a log-off",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(300000, kExitCodeEndedByAction);
             t.Wait(5000);
             t.LogOff();
         },
         {kEventGuardStarted, kEventGuardNotRestarted, kEventLoggedOffUnguarded}},
        {"no sign of life",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.MissSign();
             t.Start();
         },
         {kEventGuardStarted, kEventGuardReplaced}},
        {"no sign of life, and the end refused once: the end is tried again",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.StopSigns();
             t.RefuseEnd();
             t.EndAgain(true);
             t.End(10, kExitCodeNoSignOfLife);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardEndFailed, kEventGuardReplaced}},
        {"an end refused again and again has one entry and is tried until it works",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.StopSigns();
             t.RefuseEnd();
             for (int i = 0; i < 5; ++i) t.EndAgain(false);
             t.EndAgain(true);
             t.End(10, kExitCodeNoSignOfLife);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardEndFailed, kEventGuardReplaced}},
        {"an end accepted but never come is asked for again",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.StopSigns();
             t.Take(t.keeper_.EndTried(kSession, true, "", 0, t.now_));
             t.EndAgain(true);
             t.EndAgain(true);
             t.End(10, kExitCodeNoSignOfLife);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardReplaced}},
        {"an end refused until the log-off: the session is forgotten",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.StopSigns();
             t.RefuseEnd();
             t.EndAgain(false);
             t.LogOff();
             EXPECT_FALSE(t.keeper_.TimeUntilNextDue(t.now_));
         },
         {kEventGuardStarted, kEventGuardEndFailed}},
        {"a second silence after a refused end that worked has its own entry",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.StopSigns();
             t.RefuseEnd();
             t.EndAgain(true);
             t.End(10, kExitCodeNoSignOfLife);
             t.Start();
             t.StopSigns();
             t.RefuseEnd();
             t.EndAgain(true);
             t.End(10, kExitCodeNoSignOfLife);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardEndFailed, kEventGuardReplaced, kEventGuardEndFailed,
          kEventGuardReplaced}},
        {"a guard that ends by itself while its end is refused is replaced all the same",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.StopSigns();
             t.RefuseEnd();
             t.End(3000, kKilled);
             EXPECT_TRUE(t.keeper_.EndsDue(t.now_ + 60000).empty());
             t.Start();
         },
         {kEventGuardStarted, kEventGuardEndFailed, kEventGuardReplaced}},
        {"a first start that fails twice, then works",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kFailed);
             t.Start(StartOutcome::kFailed);
             t.Start();
         },
         {kEventGuardStartFailed, kEventGuardBack}},
        {"an end whose restart fails, then works",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kFailed);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardStartFailed, kEventGuardBack}},
        {"an end whose restart fails until the log-off",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kFailed);
             t.LogOff();
         },
         {kEventGuardStarted, kEventGuardStartFailed, kEventLoggedOffUnguarded}},
        {"an end and a log-off before the restart: the session ended, no gap to tell",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.LogOff();
         },
         {kEventGuardStarted}},
        {"a start that finds no user",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kNoUser);
         },
         {}},
        {"a first start refused the user's token while the state shows a user: a failed start",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kNoUser, kActive);
             t.Start();
         },
         {kEventGuardStartFailed, kEventGuardBack}},
        {"a start that found no user and could not ask for the session's state: retried",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kNoUser, SessionStateQuery::Failed(1722));
             t.Start();
         },
         {kEventGuardStartFailed, kEventGuardBack}},
        {"a restart whose state query fails, then finds the session gone",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kNoUser, SessionStateQuery::Failed(1722));
             t.Start(StartOutcome::kNoUser);
         },
         {kEventGuardStarted, kEventGuardStartFailed, kEventLoggedOffUnguarded}},
        {"a first start at the logon screen",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kNoUser, kConnected);
         },
         {}},
        {"a restart refused the user's token while the user is there: a failed start",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kNoUser, kActive);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardStartFailed, kEventGuardBack}},
        {"a restart refused the token in a disconnected session, until the log-off",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kNoUser, kDisconnected);
             t.Start(StartOutcome::kNoUser, kDisconnected);
             t.LogOff();
         },
         {kEventGuardStarted, kEventGuardStartFailed, kEventLoggedOffUnguarded}},
        {"a restart that finds the session gone: the log-off came first",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kNoUser);
         },
         {kEventGuardStarted}},
        {"a restart that finds the logon screen",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kNoUser, kConnected);
         },
         {kEventGuardStarted}},
        {"a retry after a failed start refused the token while the user is there",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kFailed);
             t.Start(StartOutcome::kNoUser, kActive);
             t.Start();
         },
         {kEventGuardStartFailed, kEventGuardBack}},
        {"a retry after a failed start finds the session gone: the gap ends",
         [](T& t) {
             t.LogOn();
             t.Start(StartOutcome::kFailed);
             t.Start(StartOutcome::kNoUser);
         },
         {kEventGuardStartFailed, kEventLoggedOffUnguarded}},
        {"a refused restart, then the session gone: the gap ends",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(5000, kKilled);
             t.Start(StartOutcome::kNoUser, kActive);
             t.Start(StartOutcome::kNoUser, kConnected);
         },
         {kEventGuardStarted, kEventGuardStartFailed, kEventLoggedOffUnguarded}},
        {"a new logon after \"nothing\" without a log-off notice finds no user: the gap ends",
         [](T& t) {
             t.LogOn();
             t.Start();
             t.End(300000, kExitCodeEndedByAction);
             t.LogOn();
             t.Start(StartOutcome::kNoUser);
         },
         {kEventGuardStarted, kEventGuardNotRestarted, kEventLoggedOffUnguarded}},
        {"ends past three in an hour are summed at its end",
         [](T& t) {
             t.LogOn();
             t.Start();
             for (int i = 0; i < 6; ++i) {
                 t.End(12000, kKilled);
                 t.Start();
             }
             t.Wait(kHour);
         },
         {kEventGuardStarted, kEventGuardRestarted, kEventGuardRestarted, kEventGuardRestarted,
          kEventGuardEndsAlarm, kEventGuardEndsSummary}},
        {"a log-off writes the summary due",
         [](T& t) {
             t.LogOn();
             t.Start();
             for (int i = 0; i < 4; ++i) {
                 t.End(12000, kKilled);
                 t.Start();
             }
             t.LogOff();
         },
         {kEventGuardStarted, kEventGuardRestarted, kEventGuardRestarted, kEventGuardRestarted,
          kEventGuardEndsAlarm, kEventGuardEndsSummary}},
        {"a failed restart is told even when its end is counted",
         [](T& t) {
             t.LogOn();
             t.Start();
             for (int i = 0; i < 4; ++i) {
                 t.End(12000, kKilled);
                 if (i < 3) t.Start();
             }
             t.Start(StartOutcome::kFailed);
             t.Start();
         },
         {kEventGuardStarted, kEventGuardRestarted, kEventGuardRestarted, kEventGuardRestarted,
          kEventGuardEndsAlarm, kEventGuardStartFailed, kEventGuardBack}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SessionLife test;
        row.steps(test);
        EXPECT_EQ(test.ids_, row.ids);
    }
}

TEST_F(GuardKeeperTest, NothingIsDueAndNoWakeUpWithoutSessions) {
    EXPECT_TRUE(keeper_.TakeDueStarts(now_).empty());
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_), std::nullopt);
}

TEST_F(GuardKeeperTest, RestartsStayFastHoweverOftenAndQuicklyTheGuardEnds) {
    LogOn();
    Start();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        End(200, kKilled);
        EXPECT_EQ(keeper_.TimeUntilNextDue(now_), timings_.restartDelay);
        EXPECT_TRUE(keeper_.TakeDueStarts(now_ + timings_.restartDelay - 1).empty());
        const StartRequest request = Start();
        EXPECT_EQ(request.reason, StartReason::kRestart);
    }
}

TEST_F(GuardKeeperTest, LaterGuardsOfALogonCountFromItsFirstAndCountedEndsStartQuietGuards) {
    LogOn();
    const ServiceTime firstStart = now_;
    StartRequest request = Start();
    EXPECT_EQ(request.guardedSince, std::nullopt);  // a first start counts from itself
    EXPECT_FALSE(request.quiet);
    std::vector<bool> quiet;
    for (int i = 0; i < 5; ++i) {
        End(12000, kKilled);
        request = Start();
        EXPECT_EQ(request.guardedSince, firstStart);
        quiet.push_back(request.quiet);
    }
    EXPECT_EQ(quiet, (std::vector<bool>{false, false, false, true, true}));
    // A failed start changes neither; a new period after the summary has entries again.
    End(12000, kKilled);
    Start(StartOutcome::kFailed);
    request = Start();
    EXPECT_EQ(request.guardedSince, firstStart);
    Wait(kHour);
    End(12000, kKilled);
    EXPECT_FALSE(Start().quiet);
    // A new logon is a first start again.
    LogOff();
    now_ += 60000;
    LogOn();
    EXPECT_EQ(Start().guardedSince, std::nullopt);
}

TEST_F(GuardKeeperTest, TheSummaryCountsEachExitCodeAndComesAnHourAfterThePeriodsFirstEnd) {
    LogOn();
    Start();
    End(5000, kKilled);
    const ServiceTime periodStart = now_;
    Start();
    for (const std::uint32_t code : {1U, 1U, 0U, 0xC0000005U, 1U}) {
        End(5000, code);
        Start();
    }
    Wait(periodStart + kHour - now_ - 1);
    EXPECT_NE(notes_.back().kind, NoteKind::kEndsSummary);
    Wait(1);
    ASSERT_EQ(notes_.back().kind, NoteKind::kEndsSummary);
    EXPECT_EQ(notes_.back().ends, 3);
    EXPECT_EQ(notes_.back().codes,
              (std::map<std::uint32_t, int>{{0U, 1}, {1U, 1}, {0xC0000005U, 1}}));
    EXPECT_EQ(ServiceEntryFor(notes_.back(), "LAB\\alice", timings_).text,
              "The guard in session 2 (LAB\\alice) ended 3 more times in the last 60 minutes, "
              "with exit code 0 1 time, exit code 1 1 time, exit code 0xC0000005 1 time. Each "
              "time a new guard was started after a second; those ends have no entry of their "
              "own.");
}

TEST_F(GuardKeeperTest, AGuardThatChecksIsNeverEndedAndOneThatStopsIsWithinTwoLongestWaits) {
    // A guard that signs once every longest wait (the most a checking guard waits), from
    // its start, and stops signing at `stop` after its start. Returns how long after its
    // last sign the keeper had it ended; -1 when it never did within a day.
    const auto silenceUntilEnded = [](ServiceTime stop) -> ServiceTime {
        SessionLife life;
        life.LogOn();
        life.Start();
        const ServiceTime started = life.now_;
        const ServiceTime wait = life.timings_.longestWait;
        ServiceTime lastSign = started;
        bool signSinceLook = true;
        for (ServiceTime t = started; t < started + 86'400'000; t += 500) {
            if (t - started <= stop && (t - started) % wait == 0) {
                lastSign = t;
                signSinceLook = true;
            }
            if (life.keeper_.SignsDue(t).empty()) continue;
            EXPECT_FALSE(life.keeper_.CheckLooked(kSession, t)) << "a guard without reports";
            if (!life.keeper_.SignLookDue(kSession, t)) continue;
            const bool ended = life.keeper_.SignLooked(kSession, signSinceLook, t);
            signSinceLook = false;
            if (ended) return t - lastSign;
        }
        return -1;
    };
    const ServiceTime wait = timings_.longestWait;
    EXPECT_EQ(silenceUntilEnded(86'400'000), -1);
    for (ServiceTime stop = 0; stop <= 3 * wait; stop += 5000) {
        SCOPED_TRACE(stop);
        const ServiceTime silence = silenceUntilEnded(stop);
        EXPECT_GE(silence, wait + wait / 2 - timings_.startAllowance * (stop < wait ? 1 : 0));
        EXPECT_LE(silence, 2 * wait + (stop < wait ? timings_.startAllowance : 0));
    }
}

TEST_F(GuardKeeperTest, ASilentGuardIsLookedAtOnceAndItsReplacementSaysSo) {
    LogOn();
    const ServiceTime started = now_;
    Start();
    // Three looks for the first report a grace apart, then the first look for the sign
    // after the start allowance, then every half wait.
    for (int look = 1; look <= 3; ++look) {
        EXPECT_EQ(keeper_.TimeUntilNextDue(now_), timings_.checkGrace);
        now_ += timings_.checkGrace;
        ASSERT_EQ(keeper_.SignsDue(now_), std::vector<std::uint32_t>{kSession});
        EXPECT_FALSE(keeper_.CheckLooked(kSession, now_));
        EXPECT_FALSE(keeper_.SignLookDue(kSession, now_));
    }
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_),
              started + timings_.startAllowance + timings_.longestWait / 2 - now_);
    EXPECT_TRUE(keeper_.SignsDue(started + timings_.startAllowance).empty());
    MissSign();
    EXPECT_EQ(now_ - started,
              timings_.startAllowance + timings_.silentLooks * (timings_.longestWait / 2) + 10);
    ASSERT_EQ(NextStart().reason, StartReason::kRestart);
    StartResult result;
    result.outcome = StartOutcome::kStarted;
    result.processId = 77;
    Take(keeper_.StartDone(kSession, result, now_));
    ASSERT_EQ(notes_.back().kind, NoteKind::kGuardReplaced);
    EXPECT_TRUE(notes_.back().end->silent);
    EXPECT_EQ(ServiceEntryFor(notes_.back(), "LAB\\alice", timings_).text,
              "The guard in session 2 (LAB\\alice) gave no sign of life for 1 minute 30 seconds "
              "or more (it is stopped, hung or waiting on a dialog), so the service ended it "
              "after 1 minute 50 seconds. A new guard was started, process 77; it counts the "
              "idle time from the session's last input.");
    // While its end is awaited: no second look, no second end.
    now_ += timings_.startAllowance + timings_.longestWait / 2;
    for (int look = 0; look < timings_.silentLooks - 1; ++look) {
        EXPECT_FALSE(keeper_.SignLooked(kSession, false, now_));
    }
    EXPECT_TRUE(keeper_.SignLooked(kSession, false, now_));
    EXPECT_TRUE(keeper_.SignsDue(now_ + kHour).empty());
    EXPECT_FALSE(keeper_.SignLooked(kSession, false, now_));
    // Only the end again, should it not come.
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_), timings_.endRetry);
    // A guard ended for silence that happens to give the code of "nothing" is replaced too.
    End(0, kExitCodeEndedByAction);
    EXPECT_EQ(NextStart().reason, StartReason::kRestart);
}

TEST_F(GuardKeeperTest, TheNothingActionEndsTheGuardUntilTheNextLogon) {
    LogOn();
    Start();
    End(300000, kExitCodeEndedByAction);
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_), std::nullopt);
    // Coming back to the session (unlock, reconnect) does not bring it back...
    keeper_.SessionNeedsGuard(kSession, now_ + 1000);
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    // ...a new logon does.
    LogOff();
    now_ += 200000;
    LogOn();
    EXPECT_EQ(Start().reason, StartReason::kNewSession);
}

// The status view: restarts and replacements of the last hour, the report of the running
// guard only, and why a session has none.
TEST_F(GuardKeeperTest, TheStatusViewCountsTheLastHoursEndsAndSaysWhyNoGuardRuns) {
    LogOn();
    EXPECT_EQ(keeper_.Kept(now_).at(0).noGuardReason, "a guard starts in a moment");
    Start();
    GuardReport report;
    report.checks = 1;
    report.limitSeconds = 600;
    keeper_.Reported(kSession, report, now_);
    KeptSession kept = keeper_.Kept(now_).at(0);
    EXPECT_TRUE(kept.guardRunning);
    EXPECT_EQ(kept.report, report);
    EXPECT_EQ(kept.reportedAt, now_);
    End(1000, 1);
    Start();
    MissSign();
    Start();
    kept = keeper_.Kept(now_).at(0);
    EXPECT_EQ(kept.restartsLastHour, 2);
    EXPECT_EQ(kept.replacementsLastHour, 1);
    EXPECT_EQ(kept.report, std::nullopt) << "the new guard has not reported yet";
    EXPECT_EQ(keeper_.Kept(now_ + kHour + 1).at(0).restartsLastHour, 0);
    End(1000, kExitCodeEndedByAction);
    kept = keeper_.Kept(now_).at(0);
    EXPECT_FALSE(kept.guardRunning);
    EXPECT_EQ(kept.noGuardReason, "the action nothing ran: no guard until the next logon");
    EXPECT_EQ(kept.restartsLastHour, 2) << "the end by nothing brings no restart";
}

TEST(NothingActionPossible, OnlyWhenNoPolicySetsAnotherAction) {
    struct Row {
        std::string computer;
        std::string user;
        bool possible;
    };
    const Row rows[] = {
        {"", "", true},  // no policy sets the action: the user's key may
        {"nothing", "", true},  {"  nothing ", "lock", true},  // computer policy first, trimmed
        {"lock", "", false},    {"lock", "nothing", false},
        {"", "logout", false},  // user policy when computer policy is silent
        {"", "nothing", true},  {"x", "reboot", false},  // one character sets nothing:
        {"x", "", true},        {"", " y ", true},       // the user's key may
        {"x", "nothing", true},
        {"Nothing", "", false},                          // compared exactly, as the guard does
        {" ", " ", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("computer \"" + row.computer + "\", user \"" + row.user + "\"");
        EXPECT_EQ(NothingActionPossible(row.computer, row.user), row.possible);
    }
}

TEST_F(GuardKeeperTest, ANothingCodeThatPolicyRulesOutIsAnOrdinaryEnd) {
    LogOn();
    Start();
    End(30000, kExitCodeEndedByAction, /*nothingPossible=*/false);
    EXPECT_EQ(Start().reason, StartReason::kRestart);
    ASSERT_EQ(notes_.back().kind, NoteKind::kGuardRestarted);
    EXPECT_TRUE(notes_.back().end->forgedNothing);
    EXPECT_EQ(ServiceEntryFor(notes_.back(), "LAB\\alice", timings_).text,
              "The guard in session 2 (LAB\\alice) ended after 30 seconds with exit code "
              "0x2000D001, the code of the action \"nothing\", but policy sets another action: "
              "it was ended from outside with that code. A new guard was started, process 102; "
              "it counts the idle time from the session's last input.");
    // The same code where nothing rules it out ends the guard for good.
    End(30000, kExitCodeEndedByAction);
    EXPECT_EQ(notes_.back().kind, NoteKind::kNotRestarted);
}

TEST_F(GuardKeeperTest, ALogoffForgetsTheSessionAndItsGuardsEnd) {
    LogOn();
    Start();
    now_ += 1000;
    LogOff();
    EXPECT_TRUE(keeper_.GuardEnded(kSession, kKilled, now_).empty());
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_), std::nullopt);
}

TEST_F(GuardKeeperTest, FailedStartsAreRetriedAndAStartThatFindsNoUserForgetsTheSession) {
    LogOn();
    for (int i = 0; i < 3; ++i) {
        Start(StartOutcome::kFailed);
        EXPECT_EQ(keeper_.TimeUntilNextDue(now_), timings_.failedStartRetry);
    }
    EXPECT_EQ(Start().reason, StartReason::kRetry);
    EXPECT_EQ(ids_, (std::vector<std::int32_t>{kEventGuardStartFailed, kEventGuardBack}));
    EXPECT_EQ(notes_.back().unguardedFor, 3 * timings_.failedStartRetry);
    LogOff();
    keeper_.SessionNeedsGuard(kSession, now_);
    Start(StartOutcome::kNoUser);
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_), std::nullopt);
    keeper_.SessionNeedsGuard(kSession, now_);
    EXPECT_EQ(Start().reason, StartReason::kNewSession);
}

TEST_F(GuardKeeperTest, ARefusedTokenAtARestartIsRetriedAndItsEntriesSayWhatAndHowLong) {
    LogOn();
    Start();
    End(60000, kKilled);
    const ServiceTime ended = now_;
    Start(StartOutcome::kNoUser, kActive);
    ASSERT_EQ(notes_.back().kind, NoteKind::kStartFailed);
    EXPECT_EQ(ServiceEntryFor(notes_.back(), "LAB\\alice", timings_,
                              "A specified logon session "
                              "does not exist.")
                  .text,
              "The guard in session 2 (LAB\\alice) ended after 1 minute with exit code 1, "
              "and a new one could not be started: WTSQueryUserToken failed with error 1008: "
              "A specified logon session does not exist. The session has no guard until a "
              "start succeeds; the service keeps trying.");
    EXPECT_EQ(NextStart().reason, StartReason::kRetry);
    EXPECT_EQ(now_ - ended, timings_.restartDelay + timings_.failedStartRetry);
    StartResult gone;
    gone.outcome = StartOutcome::kNoUser;
    gone.sessionState = SessionStateQuery::Gone();
    Take(keeper_.StartDone(kSession, gone, now_));
    ASSERT_EQ(notes_.back().kind, NoteKind::kLoggedOffUnguarded);
    EXPECT_EQ(notes_.back().unguardedFor, now_ - ended);
    EXPECT_FALSE(keeper_.KeepsAnySession());
}

// The sessions listed at the service's start, and again while the list fails.
TEST(GuardKeeperLists, AFailedListIsWarnedOfOnceAndAskedForAgainUntilOneWorks) {
    struct Row {
        std::string what;
        std::uint32_t console;
        std::vector<SessionList> lists;                  // each list's outcome, in turn
        std::vector<std::vector<std::uint32_t>> starts;  // the starts due after each
        std::vector<ServiceTime> waits;                  // between a list and the next
        std::vector<std::int32_t> ids;
    };
    const SessionList failed{false, 1722, {}};
    const SessionList both{
        true, 0, {{1, kActive, "alice", "LAB", false}, {3, kActive, "bob", "LAB", true}}};
    const SessionList remoteOnly{true, 0, {{3, kActive, "bob", "LAB", true}}};
    const Row rows[] = {
        {"a list that works: every session with a user, and no list again",
         1,
         {both},
         {{1, 3}},
         {},
         {}},
        {"a failed list: the console at once, one warning, lists again after 5 s, then a minute "
         "apart, until one works",
         1,
         {failed, failed, failed, both},
         {{1}, {}, {}, {3}},
         {5000, 60000, 60000},
         {kEventSessionsUnlisted}},
        {"a failed list with nobody at the console",
         0xFFFFFFFFU,
         {failed, remoteOnly},
         {{}, {3}},
         {5000},
         {kEventSessionsUnlisted}},
        {"an empty list that works is no failure (as under Wine)",
         1,
         {SessionList{true, 0, {}}},
         {{1}},
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KeeperTimings timings;
        GuardKeeper keeper(timings);
        ServiceTime now = 1000;
        std::vector<std::int32_t> ids;
        for (std::size_t i = 0; i < row.lists.size(); ++i) {
            SCOPED_TRACE(i);
            if (i > 0) {
                const ServiceTime wait = row.waits[i - 1];
                EXPECT_FALSE(keeper.ListDue(now + wait - 1));
                ASSERT_TRUE(keeper.ListDue(now + wait));
                EXPECT_LE(keeper.TimeUntilNextDue(now), wait);
                now += wait;
            }
            for (const KeeperNote& note : keeper.SessionsListed(row.lists[i], row.console, now)) {
                ids.push_back(ServiceEntryFor(note, "", timings).eventId);
            }
            std::vector<std::uint32_t> started;
            for (const StartRequest& request : keeper.TakeDueStarts(now)) {
                started.push_back(request.sessionId);
                StartResult result;
                result.outcome = StartOutcome::kStarted;
                keeper.StartDone(request.sessionId, result, now);
            }
            EXPECT_EQ(started, row.starts[i]);
        }
        EXPECT_FALSE(keeper.ListDue(now + 86'400'000));
        EXPECT_EQ(ids, row.ids);
    }
}

TEST(GuardKeeperLists, TheWarningNamesTheCallAndWhoIsGuardedAndAListedSessionKeepsItsState) {
    KeeperTimings timings;
    GuardKeeper keeper(timings);
    ServiceTime now = 1000;
    const std::vector<KeeperNote> notes =
        keeper.SessionsListed(SessionList{false, 1722, {}}, 1, now);
    ASSERT_EQ(notes.size(), 1U);
    const ServiceEntry entry =
        ServiceEntryFor(notes.front(), "", timings, "The RPC server is unavailable.");
    EXPECT_EQ(entry.entryType, kEntryWarning);
    EXPECT_EQ(entry.text,
              "The Dozewarden service could not list the sessions: WTSEnumerateSessionsW failed "
              "with error 1722: The RPC server is unavailable. Until it can, a guard runs in "
              "session 1 and in a session whose user logs on, connects or unlocks it; others "
              "have none. It lists them again in 5 seconds, then 1 minute apart, until a list "
              "works.");
    // The console's guard runs "nothing" before the list works: it stays ended.
    ASSERT_EQ(keeper.TakeDueStarts(now).size(), 1U);
    StartResult started;
    started.outcome = StartOutcome::kStarted;
    keeper.StartDone(1, started, now);
    now += 3000;
    keeper.GuardEnded(1, kExitCodeEndedByAction, now);
    now += 2000;
    ASSERT_TRUE(keeper.ListDue(now));
    EXPECT_TRUE(
        keeper.SessionsListed(SessionList{true, 0, {{1, kActive, "alice", "LAB", false}}}, 1, now)
            .empty());
    EXPECT_TRUE(keeper.TakeDueStarts(now + 100000).empty());
}

TEST_F(GuardKeeperTest, AStartIsHandedOutOnceAndLogonsDoNotDoubleIt) {
    LogOn();
    LogOn();
    keeper_.SessionNeedsGuard(kSession, now_);
    ASSERT_EQ(keeper_.TakeDueStarts(now_).size(), 1U);
    LogOn();  // while the start is under way
    EXPECT_TRUE(keeper_.TakeDueStarts(now_).empty());
    StartResult started;
    started.outcome = StartOutcome::kStarted;
    Take(keeper_.StartDone(kSession, started, now_));
    LogOn();  // while the guard runs
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    // An answer nobody asked for changes nothing.
    EXPECT_TRUE(keeper_.StartDone(7, StartResult{}, now_).empty());
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    EXPECT_EQ(ids_, std::vector<std::int32_t>{kEventGuardStarted});
}

TEST_F(GuardKeeperTest, SessionsAreKeptApartAndTheWakeUpIsTheEarliestDue) {
    keeper_.SessionLoggedOn(1, now_);
    keeper_.SessionLoggedOn(3, now_);
    ASSERT_EQ(keeper_.TakeDueStarts(now_).size(), 2U);
    StartResult started;
    started.outcome = StartOutcome::kStarted;
    keeper_.StartDone(1, started, now_);
    keeper_.StartDone(3, started, now_);
    now_ += 100000;
    keeper_.GuardEnded(3, kKilled, now_);
    now_ += 500;
    keeper_.GuardEnded(1, kKilled, now_);
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_), 500);
    EXPECT_EQ(keeper_.TakeDueStarts(now_ + 500),
              (std::vector<StartRequest>{{3, StartReason::kRestart, 5000000, false, {}}}));
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_ + 500), 500);
    EXPECT_EQ(keeper_.TimeUntilNextDue(now_ + 9000), 0);  // overdue: wake at once
    EXPECT_FALSE(keeper_.HasRunningGuard(3));
    EXPECT_FALSE(keeper_.HasRunningGuard(1));
}

}  // namespace
}  // namespace dozewarden

namespace dozewarden {
namespace {

// Ends at a pace: four or more within a minute (from the first of them) have one 1055 at
// the fourth, and each further minute with as many has one more.
TEST(GuardKeeperAlarm, FourEndsWithinAMinuteHaveOneWarningAndEachFurtherMinuteAnother) {
    struct Row {
        ServiceTime every;  // between ends
        int ends;
        std::vector<int> alarmsAtEnd;  // the ends (counted from 1) that bring a 1055
    };
    const Row rows[] = {
        {1000, 3, {}},
        {1000, 4, {4}},
        {3000, 60, {4, 24, 44}},  // minutes from the 1st, 21st and 41st end
        {19000, 8, {4, 8}},       // 4 ends in 57 s, and again from the 5th
        {20000, 12, {}},          // the 4th end is a minute after the first
        {25000, 40, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "an end every " << row.every << " ms, " << row.ends);
        KeeperTimings timings;
        timings.restartDelay = 1;
        GuardKeeper keeper(timings);
        ServiceTime now = 0;
        keeper.SessionLoggedOn(2, now);
        std::vector<int> alarms;
        for (int end = 1; end <= row.ends + 1; ++end) {
            for (const StartRequest& request : keeper.TakeDueStarts(now)) {
                StartResult started;
                started.outcome = StartOutcome::kStarted;
                started.processId = 9;
                keeper.StartDone(request.sessionId, started, now);
            }
            if (end > row.ends) break;
            now += row.every;
            for (const KeeperNote& note : keeper.GuardEnded(2, end % 2 ? 1U : 0xC000013AU, now)) {
                if (note.kind != NoteKind::kEndsAlarm) continue;
                alarms.push_back(end);
                EXPECT_EQ(note.ends, timings.alarmEnds);
                EXPECT_EQ(note.codes, (std::map<std::uint32_t, int>{{1U, 2}, {0xC000013AU, 2}}));
            }
            now += 2;
            keeper.TakeDueSummaries(now);
        }
        EXPECT_EQ(alarms, row.alarmsAtEnd);
    }
}

// The call the service makes in place of the guards, by action and by who else works.
TEST(GuardKeeperStandIn, EachActionHasTheCallAServiceCanMakeAndKeepsOtherUsersWork) {
    const SessionInfo mine{2, SessionState::kDisconnected, "alice", "LAB", false};
    const SessionInfo other{3, SessionState::kActive, "bob", "LAB", true};
    const SessionList alone{true, 0, {mine}};
    const SessionList shared{true, 0, {mine, other}};
    struct Row {
        std::string_view action;
        const SessionList* list;
        StandInCall call;
        bool reason;
    };
    const Row rows[] = {
        {"lock", &alone, StandInCall::kDisconnect, false},
        {"disconnect", &shared, StandInCall::kDisconnect, false},
        {"logout", &shared, StandInCall::kLogOff, false},
        {"reboot", &alone, StandInCall::kReboot, false},
        {"shutdown", &alone, StandInCall::kShutDown, false},
        {"reboot", &shared, StandInCall::kLogOff, true},
        {"shutdown", &shared, StandInCall::kLogOff, true},
        {"nothing", &alone, StandInCall::kNone, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.action << " with " << row.list->sessions.size());
        const auto action = static_cast<std::uint32_t>(FindAction(row.action) - kActions.data());
        const StandInDecision decision = StandInFor(action, 2, *row.list);
        EXPECT_EQ(decision.call, row.call);
        EXPECT_EQ(!decision.reason.empty(), row.reason) << decision.reason;
    }
    EXPECT_EQ(StandInFor(99, 2, alone).call, StandInCall::kNone);
    // An action policy sets wins over the one the guards reported (0: lock).
    EXPECT_EQ(StandInAction(0, "", ""), 0U);
    EXPECT_EQ(StandInAction(0, " logout ", "reboot"), 1U);
    EXPECT_EQ(StandInAction(0, "x", "reboot"), 3U) << "one character is no policy action";
    EXPECT_EQ(StandInAction(5, "nonsense", ""), 5U);
}

// The service acts in place of the guards only once the limit and the warning period are
// over, only after a guard ended past the limit, never when a guard reported the action,
// and again a minute after Windows refused.
TEST(GuardKeeperStandIn, ComesAfterTheWarningPeriodOnlyWhileGuardsKeepEnding) {
    KeeperTimings timings;
    timings.restartDelay = 1;
    GuardKeeper keeper(timings);
    ServiceTime now = 100'000;
    keeper.SessionLoggedOn(2, now);
    const auto start = [&] {
        for (const StartRequest& request : keeper.TakeDueStarts(now)) {
            StartResult started;
            started.outcome = StartOutcome::kStarted;
            keeper.StartDone(request.sessionId, started, now);
        }
    };
    start();
    GuardReport report;
    report.checks = 1;
    report.facts.periodInput = 100'000;
    report.limitAt = 160'000;
    report.warningAt = 140'000;
    report.warningMs = 20'000;
    report.nextCheckAt = 101'000;
    keeper.Reported(2, report, now);
    now = 150'000;
    keeper.GuardEnded(2, 1, now);  // before the limit: no reason yet
    now += 1;
    start();
    now = 185'000;
    EXPECT_TRUE(keeper.TakeDueStandIns(now).empty());
    report.checks = 2;
    keeper.Reported(2, report, now);
    keeper.GuardEnded(2, 1, now);
    now += 1;
    start();
    EXPECT_EQ(keeper.TakeDueStandIns(now),
              (std::vector<StandInRequest>{{.sessionId = 2, .action = 0, .endsSinceLimit = 1}}));
    EXPECT_TRUE(keeper.TakeDueStandIns(now).empty()) << "handed out once";
    const std::vector<KeeperNote> refused = keeper.StandInDone(
        {2, 0, 1}, StandInCall::kDisconnect, "", CallFailure{"WTSDisconnectSession", 5, ""}, now);
    ASSERT_EQ(refused.size(), 1U);
    EXPECT_EQ(refused.front().kind, NoteKind::kStandInFailed);
    EXPECT_TRUE(keeper.TakeDueStandIns(now + timings.standInRetry - 1).empty());
    EXPECT_EQ(keeper.TakeDueStandIns(now + timings.standInRetry).size(), 1U);
    now += timings.standInRetry;
    const std::vector<KeeperNote> done =
        keeper.StandInDone({2, 0, 1}, StandInCall::kDisconnect, "", std::nullopt, now);
    ASSERT_EQ(done.size(), 1U);
    EXPECT_EQ(done.front().kind, NoteKind::kStoodIn);
    EXPECT_TRUE(keeper.TakeDueStandIns(now + 3'600'000).empty()) << "once per idle period";

    // A guard that reported the action: the guards act, the service does not.
    GuardKeeper acted(timings);
    now = 100'000;
    acted.SessionLoggedOn(2, now);
    for (const StartRequest& request : acted.TakeDueStarts(now)) {
        StartResult started;
        started.outcome = StartOutcome::kStarted;
        acted.StartDone(request.sessionId, started, now);
    }
    report.checks = 1;
    acted.Reported(2, report, now);
    now = 170'000;
    report.checks = 2;
    report.limitAt = 0;
    report.actionTaken = true;
    acted.Reported(2, report, now);
    acted.GuardEnded(2, 1, now);
    EXPECT_TRUE(acted.TakeDueStandIns(now + 3'600'000).empty());
}

// Guards ended before any of them could report: once they keep ending (the minute's
// alarm), the service goes by the settings it reads itself, counting from the logon's
// first guard, and acts once their limit and warning have passed; not before the alarm,
// and not where a guard has reported.
TEST(GuardKeeperStandIn, GuardsEndedBeforeTheirFirstReportAreStoodInForByTheReadSettings) {
    KeeperTimings timings;
    timings.restartDelay = 1;
    const FallbackSettings fallback{.limitMs = 20'000, .warningMs = 5'000, .action = 0};
    for (const bool reported : {false, true}) {
        SCOPED_TRACE(reported ? "a guard reported once" : "no guard ever reported");
        GuardKeeper keeper(timings);
        ServiceTime now = 100'000;
        keeper.SessionLoggedOn(2, now);
        const auto start = [&] {
            for (const StartRequest& request : keeper.TakeDueStarts(now)) {
                if (keeper.NeedsFallback(request.sessionId)) {
                    keeper.SetFallback(request.sessionId, fallback);
                }
                StartResult started;
                started.outcome = StartOutcome::kStarted;
                keeper.StartDone(request.sessionId, started, now);
            }
        };
        start();
        if (reported) {
            GuardReport report;
            report.checks = 1;
            report.facts.periodInput = 100'000;
            report.limitAt = 1'000'000;  // far off: the user was at work
            report.warningMs = 5'000;
            report.nextCheckAt = 101'000;
            keeper.Reported(2, report, now);
        }
        std::vector<StandInRequest> due;
        // Ended every second from the start, each before its first check.
        for (int end = 0; end < 40 && due.empty(); ++end) {
            now += 999;
            keeper.GuardEnded(2, 1, now);
            now += 1;
            start();
            due = keeper.TakeDueStandIns(now);
        }
        if (reported) {
            EXPECT_TRUE(due.empty()) << "the report's limit holds";
            continue;
        }
        ASSERT_EQ(due.size(), 1U);
        EXPECT_EQ(due.front().action, 0U);
        EXPECT_GE(now, 100'000 + 25'000) << "not before the limit and the warning";
        EXPECT_LE(now, 100'000 + 25'000 + 1'000);
    }
}

// A guard whose announced check shows the warning, or comes while it is up, is silent
// once that check is checkGrace late; one far from the warning is left to the looks for
// the sign of life.
TEST(GuardKeeperLooks, AMissedCheckNearTheWarningEndsTheGuardWithinSeconds) {
    struct Row {
        ServiceTime nextCheckIn;  // after the report
        ServiceTime warningIn;
        bool silent;
    };
    const Row rows[] = {
        {1000, 0, true},        // the warning is up
        {20000, 20000, true},   // the check shows it
        {20000, 24000, true},   // within the grace of it
        {20000, 40000, false},  // far before it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nextCheckIn << " " << row.warningIn);
        GuardKeeper keeper;
        ServiceTime now = 1'000'000;
        keeper.SessionLoggedOn(2, now);
        for (const StartRequest& request : keeper.TakeDueStarts(now)) {
            StartResult started;
            started.outcome = StartOutcome::kStarted;
            keeper.StartDone(request.sessionId, started, now);
        }
        GuardReport report;
        report.checks = 4;
        report.nextCheckAt = static_cast<std::uint64_t>(now + row.nextCheckIn);
        report.limitAt = static_cast<std::uint64_t>(now + row.warningIn + 30000);
        report.warningAt = static_cast<std::uint64_t>(now + row.warningIn);
        report.warningMs = 30000;
        keeper.Reported(2, report, now);
        const ServiceTime lookAt = now + row.nextCheckIn + keeper.Timings().checkGrace;
        EXPECT_EQ(keeper.TimeUntilNextDue(now), lookAt - now);
        EXPECT_TRUE(keeper.SignsDue(lookAt - 1).empty());
        ASSERT_EQ(keeper.SignsDue(lookAt), std::vector<std::uint32_t>{2});
        keeper.Reported(2, report, lookAt);  // no new check
        EXPECT_EQ(keeper.CheckLooked(2, lookAt), row.silent);
        // The check that came in time moves the look on.
        if (!row.silent) continue;
        keeper.GuardEnded(2, kExitCodeNoSignOfLife, lookAt);
        std::vector<KeeperNote> notes;
        for (const StartRequest& request : keeper.TakeDueStarts(lookAt + 1000)) {
            StartResult started;
            started.outcome = StartOutcome::kStarted;
            started.processId = 41;
            notes = keeper.StartDone(request.sessionId, started, lookAt + 1000);
        }
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_EQ(ServiceEntryFor(notes.front(), "LAB\\alice", keeper.Timings()).text,
                  "The guard in session 2 (LAB\\alice) missed the check it announced near the "
                  "warning or the action by 5 seconds or more (it is stopped, hung or waiting on "
                  "a dialog), so the service ended it after " +
                      DurationText(lookAt - now) +
                      ". A new guard was started, process 41; it counts the idle time from the "
                      "session's last input.");
        GuardKeeper checked;
        checked.SessionLoggedOn(2, now);
        for (const StartRequest& request : checked.TakeDueStarts(now)) {
            StartResult started;
            started.outcome = StartOutcome::kStarted;
            checked.StartDone(request.sessionId, started, now);
        }
        checked.Reported(2, report, now);
        GuardReport next = report;
        next.checks = 5;
        next.nextCheckAt = static_cast<std::uint64_t>(lookAt + 1000);
        checked.Reported(2, next, lookAt);
        EXPECT_FALSE(checked.CheckLooked(2, lookAt));
    }
}

}  // namespace
}  // namespace dozewarden
