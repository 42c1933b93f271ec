#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "startup/ExitCodes.h"
#include "service/GuardKeeper.h"
#include "session/OtherSessions.h"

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
        {"services never, even with a name", {true, 0, {{0, kActive, "SYSTEM", "NT", false}}},
         0xFFFFFFFFU, {}},
        {"a session in a state that has no user, despite a stale name",
         {true, 0, {{7, kDown, "x", "", false}, {8, kReset, "y", "", false}}},
         0xFFFFFFFFU, {}},
        {"a session listed twice counts once", {true, 0, {remoteUser, remoteUser}}, 3, {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SessionsToGuard(row.list, row.console), row.guarded);
    }
}

TEST(MeaningOfSessionChange, LogonsNeedAGuardLogoffsEndItTheRestChangeNothing) {
    const std::pair<std::uint32_t, SessionChange> rows[] = {
        {1, SessionChange::kNeedsGuard},  // console connect
        {2, SessionChange::kNone},        // console disconnect
        {3, SessionChange::kNeedsGuard},  // remote connect
        {4, SessionChange::kNone},        // remote disconnect
        {5, SessionChange::kLoggedOn},    // logon
        {6, SessionChange::kEnded},       // logoff
        {7, SessionChange::kNone},        // lock
        {8, SessionChange::kNeedsGuard},  // unlock
        {9, SessionChange::kNone},        // remote control
        {10, SessionChange::kNone},       // create
        {11, SessionChange::kNone},       // terminate
        {0, SessionChange::kNone},
        {0xFFFFFFFFU, SessionChange::kNone},
    };
    for (const auto& [event, meaning] : rows) {
        SCOPED_TRACE(event);
        EXPECT_EQ(MeaningOfSessionChange(event), meaning);
    }
}

constexpr std::uint32_t kSession = 2;
constexpr std::uint32_t kKilled = 1;  // what taskkill /f leaves

// A keeper with the default timings and a session whose guard has been started at `now`.
class GuardKeeperTest : public ::testing::Test {
protected:
    void LogOnAndStart() {
        keeper_.SessionLoggedOn(kSession, now_);
        StartDue(StartReason::kNewSession);
    }

    // Expects exactly one start of the session to be due now, with that reason, and
    // reports it started.
    void StartDue(StartReason reason) {
        ASSERT_EQ(keeper_.TakeDueStarts(now_), (std::vector<StartRequest>{{kSession, reason}}));
        EXPECT_FALSE(keeper_.StartDone(kSession, StartOutcome::kStarted, now_));
        EXPECT_TRUE(keeper_.HasRunningGuard(kSession));
        EXPECT_EQ(keeper_.TimeUntilNextStart(now_), std::nullopt);
    }

    // Ends the running guard after ranFor, expects the verdict and the restart to come
    // exactly after the decision's delay, and starts it again then.
    ExitDecision EndAndRestart(ServiceTime ranFor, std::uint32_t exitCode, ExitVerdict verdict,
                               StartReason reason) {
        now_ += ranFor;
        const ExitDecision decision = keeper_.GuardEnded(kSession, exitCode, now_);
        EXPECT_EQ(decision.verdict, verdict);
        EXPECT_EQ(decision.ranFor, ranFor);
        EXPECT_FALSE(keeper_.HasRunningGuard(kSession));
        EXPECT_EQ(keeper_.TimeUntilNextStart(now_), decision.restartAfter);
        EXPECT_TRUE(keeper_.TakeDueStarts(now_ + decision.restartAfter - 1).empty());
        now_ += decision.restartAfter;
        StartDue(reason);
        return decision;
    }

    KeeperTimings timings_;
    GuardKeeper keeper_{timings_};
    ServiceTime now_ = 5000000;
};

TEST_F(GuardKeeperTest, NothingIsDueAndNoWakeUpWithoutSessions) {
    EXPECT_TRUE(keeper_.TakeDueStarts(now_).empty());
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_), std::nullopt);
}

TEST_F(GuardKeeperTest, AGuardThatEndsIsStartedAgainAfterTheShortDelay) {
    LogOnAndStart();
    const ExitDecision decision =
        EndAndRestart(600000, kKilled, ExitVerdict::kRestart, StartReason::kRestart);
    EXPECT_EQ(decision.restartAfter, timings_.restartDelay);
    EXPECT_TRUE(decision.report);
    // Exit code 0 (the window closed) is no "nothing" either.
    EndAndRestart(600000, 0, ExitVerdict::kRestart, StartReason::kRestart);
}

TEST_F(GuardKeeperTest, TheNothingActionEndsTheGuardUntilTheNextLogon) {
    LogOnAndStart();
    now_ += 300000;
    const ExitDecision decision = keeper_.GuardEnded(kSession, kExitCodeEndedByAction, now_);
    EXPECT_EQ(decision.verdict, ExitVerdict::kNotRestarted);
    EXPECT_TRUE(decision.report);
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_), std::nullopt);
    // Coming back to the session (unlock, reconnect) does not bring it back...
    keeper_.SessionNeedsGuard(kSession, now_ + 1000);
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    // ...a new logon does.
    keeper_.SessionEnded(kSession);
    now_ += 200000;
    LogOnAndStart();
}

TEST(NothingActionPossible, OnlyWhenNoPolicySetsAnotherAction) {
    struct Row {
        std::string computer;
        std::string user;
        bool possible;
    };
    const Row rows[] = {
        {"", "", true},                 // no policy sets the action: the user's key may
        {"nothing", "", true},
        {"  nothing ", "lock", true},   // computer policy first, trimmed
        {"lock", "", false},
        {"lock", "nothing", false},
        {"", "logout", false},          // user policy when computer policy is silent
        {"", "nothing", true},
        {"x", "reboot", false},         // one character sets nothing
        {"Nothing", "", false},         // compared exactly, as the guard does
        {" ", " ", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("computer \"" + row.computer + "\", user \"" + row.user + "\"");
        EXPECT_EQ(NothingActionPossible(row.computer, row.user), row.possible);
    }
}

TEST_F(GuardKeeperTest, ANothingCodeThatPolicyRulesOutIsAnOrdinaryEnd) {
    LogOnAndStart();
    now_ += 30000;
    const ExitDecision decision =
        keeper_.GuardEnded(kSession, kExitCodeEndedByAction, now_, /*nothingPossible=*/false);
    EXPECT_EQ(decision.verdict, ExitVerdict::kRestart);
    EXPECT_TRUE(decision.forgedNothing);
    EXPECT_TRUE(decision.report);
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_), timings_.restartDelay);
    now_ += timings_.restartDelay;
    StartDue(StartReason::kRestart);
    // The same code where nothing rules it out ends the guard for good.
    now_ += 30000;
    EXPECT_EQ(keeper_.GuardEnded(kSession, kExitCodeEndedByAction, now_).verdict,
              ExitVerdict::kNotRestarted);
}

TEST_F(GuardKeeperTest, RepeatedQuickEndsSlowTheRestartsDownAndALongRunEndsThat) {
    LogOnAndStart();
    for (int i = 1; i < timings_.quickExitLimit; ++i) {
        SCOPED_TRACE(i);
        EndAndRestart(timings_.quickExit - 1, kKilled, ExitVerdict::kRestart,
                      StartReason::kRestart);
    }
    ExitDecision decision = EndAndRestart(200, kKilled, ExitVerdict::kSlowedDown,
                                          StartReason::kRestart);
    EXPECT_EQ(decision.restartAfter, timings_.slowRestartDelay);
    EXPECT_TRUE(decision.report);
    decision = EndAndRestart(200, kKilled, ExitVerdict::kRestartSlowly, StartReason::kRestart);
    EXPECT_EQ(decision.restartAfter, timings_.slowRestartDelay);
    // A guard that lives past the quick limit ends the slow-down and the count.
    EndAndRestart(timings_.quickExit, kKilled, ExitVerdict::kRestart, StartReason::kRestart);
    for (int i = 1; i < timings_.quickExitLimit; ++i) {
        EndAndRestart(100, kKilled, ExitVerdict::kRestart, StartReason::kRestart);
    }
}

TEST_F(GuardKeeperTest, ANewLogonEndsASlowDownButComingBackDoesNot) {
    LogOnAndStart();
    for (int i = 1; i < timings_.quickExitLimit; ++i) {
        EndAndRestart(100, kKilled, ExitVerdict::kRestart, StartReason::kRestart);
    }
    EndAndRestart(100, kKilled, ExitVerdict::kSlowedDown, StartReason::kRestart);
    keeper_.SessionNeedsGuard(kSession, now_);  // the guard runs: nothing to do
    EndAndRestart(100, kKilled, ExitVerdict::kRestartSlowly, StartReason::kRestart);
    keeper_.SessionEnded(kSession);
    LogOnAndStart();
    EndAndRestart(100, kKilled, ExitVerdict::kRestart, StartReason::kRestart);
}

TEST_F(GuardKeeperTest, AnotherGuardInTheSessionIsLookedAtAgainLessAndLessOften) {
    LogOnAndStart();
    std::vector<ServiceTime> delays;
    std::vector<bool> reported;
    for (int i = 0; i < 6; ++i) {
        const ExitDecision decision =
            EndAndRestart(50, kExitCodeAlreadyRunning, ExitVerdict::kOtherGuard,
                          StartReason::kRetry);
        delays.push_back(decision.restartAfter);
        reported.push_back(decision.report);
    }
    EXPECT_EQ(delays, (std::vector<ServiceTime>{2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_EQ(reported, (std::vector<bool>{true, false, false, false, false, false}));
    // Finding another guard is no quick end of the keeper's own: no slow-down follows,
    // and once the keeper's guard runs, the next find starts the pace anew.
    const ExitDecision decision =
        EndAndRestart(50, kKilled, ExitVerdict::kRestart, StartReason::kRestart);
    EXPECT_EQ(decision.restartAfter, timings_.restartDelay);
    const ExitDecision again = EndAndRestart(50, kExitCodeAlreadyRunning,
                                             ExitVerdict::kOtherGuard, StartReason::kRetry);
    EXPECT_EQ(again.restartAfter, timings_.otherGuardFirstRetry);
    EXPECT_TRUE(again.report);
}

TEST_F(GuardKeeperTest, ALogoffForgetsTheSessionAndItsGuardsEnd) {
    LogOnAndStart();
    now_ += 1000;
    keeper_.SessionEnded(kSession);
    EXPECT_EQ(keeper_.GuardEnded(kSession, kKilled, now_).verdict, ExitVerdict::kUnknownSession);
    EXPECT_FALSE(keeper_.GuardEnded(kSession, kKilled, now_).report);
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    // A logoff while a restart is pending cancels it.
    LogOnAndStart();
    now_ += 60000;
    keeper_.GuardEnded(kSession, kKilled, now_);
    keeper_.SessionEnded(kSession);
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_), std::nullopt);
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
}

TEST_F(GuardKeeperTest, StartsThatFailAreRetriedAndReportedOncePerRun) {
    keeper_.SessionLoggedOn(kSession, now_);
    std::vector<bool> reported;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(keeper_.TakeDueStarts(now_).size(), 1U);
        reported.push_back(keeper_.StartDone(kSession, StartOutcome::kFailed, now_));
        EXPECT_EQ(keeper_.TimeUntilNextStart(now_), timings_.failedStartRetry);
        now_ += timings_.failedStartRetry;
    }
    EXPECT_EQ(reported, (std::vector<bool>{true, false, false}));
    StartDue(StartReason::kRetry);
    // A start that finds no user forgets the session until it needs a guard again.
    keeper_.SessionEnded(kSession);
    keeper_.SessionNeedsGuard(kSession, now_);
    ASSERT_EQ(keeper_.TakeDueStarts(now_).size(), 1U);
    EXPECT_FALSE(keeper_.StartDone(kSession, StartOutcome::kNoUser, now_));
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_), std::nullopt);
    keeper_.SessionNeedsGuard(kSession, now_);
    StartDue(StartReason::kNewSession);
}

TEST_F(GuardKeeperTest, AStartIsHandedOutOnceAndLogonsDoNotDoubleIt) {
    keeper_.SessionLoggedOn(kSession, now_);
    keeper_.SessionLoggedOn(kSession, now_);
    keeper_.SessionNeedsGuard(kSession, now_);
    ASSERT_EQ(keeper_.TakeDueStarts(now_).size(), 1U);
    keeper_.SessionLoggedOn(kSession, now_);  // while the start is under way
    EXPECT_TRUE(keeper_.TakeDueStarts(now_).empty());
    EXPECT_FALSE(keeper_.StartDone(kSession, StartOutcome::kStarted, now_));
    keeper_.SessionLoggedOn(kSession, now_);  // while the guard runs
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
    // An answer nobody asked for changes nothing.
    EXPECT_FALSE(keeper_.StartDone(7, StartOutcome::kFailed, now_));
    EXPECT_TRUE(keeper_.TakeDueStarts(now_ + 100000).empty());
}

TEST_F(GuardKeeperTest, SessionsAreKeptApartAndTheWakeUpIsTheEarliestDue) {
    keeper_.SessionLoggedOn(1, now_);
    keeper_.SessionLoggedOn(3, now_);
    const std::vector<StartRequest> due = keeper_.TakeDueStarts(now_);
    ASSERT_EQ(due.size(), 2U);
    keeper_.StartDone(1, StartOutcome::kStarted, now_);
    keeper_.StartDone(3, StartOutcome::kStarted, now_);
    now_ += 100000;
    keeper_.GuardEnded(3, kExitCodeAlreadyRunning, now_);  // retry in 2 s
    now_ += 500;
    keeper_.GuardEnded(1, kKilled, now_);  // restart in 1 s
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_), 1000);
    EXPECT_EQ(keeper_.TakeDueStarts(now_ + 1000), (std::vector<StartRequest>{{1, StartReason::kRestart}}));
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_ + 1000), 500);
    EXPECT_EQ(keeper_.TimeUntilNextStart(now_ + 9000), 0);  // overdue: wake at once
    EXPECT_TRUE(keeper_.HasRunningGuard(3) == false && keeper_.HasRunningGuard(1) == false);
}

}  // namespace
}  // namespace dozewarden
