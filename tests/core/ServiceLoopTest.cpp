#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FakeGuardSystem.h"
#include "entries/GuardTexts.h"
#include "service/ServiceLoop.h"
#include "session/SessionChangeCodes.h"
#include "startup/ExitCodes.h"

// The service's decisions between two waits, driven through a recording fake of its
// system: what the Win32 pump hands on, and what the loop then asks of Windows.
namespace dozewarden {
namespace {

using Ids = std::vector<std::int32_t>;
using Calls = std::vector<std::string>;
using enum SessionChangeCode;

constexpr std::uint32_t kSession = 3;
constexpr std::uint32_t kLockAction = 0;  // its place in kActions

std::uint32_t Code(SessionChangeCode code) { return CodeNumber(code); }

// A loop served as the pump serves it: a turn at every wake, and a wake when it asks.
struct Served {
    explicit Served(KeeperTimings timings = {}) : loop(system, "\"C:\\dw\\dozewarden.exe\" L:lock", timings) {}

    void Start(std::optional<CallFailure> unwatched = std::nullopt,
               std::optional<CallFailure> unserved = std::nullopt) {
        loop.Start(now, "build 1", unwatched, unserved);
        next = loop.Turn(now);
    }
    // Turns at each moment the loop asks for, up to until.
    void RunTo(ServiceTime until) {
        while (next && now + *next <= until) {
            now += std::max<ServiceTime>(*next, 1);
            next = loop.Turn(now);
        }
        now = until;
        next = loop.Turn(now);
    }
    void Change(SessionChangeCode code, std::uint32_t sessionId = kSession) {
        loop.SessionChanged(Code(code), sessionId, now);
        next = loop.Turn(now);
    }
    void Ended(GuardId guard, std::uint32_t exitCode, std::uint32_t sessionId = kSession) {
        system.exitCodes[guard] = exitCode;
        loop.GuardEnded(sessionId, guard, now);
        next = loop.Turn(now);
    }
    // A user logs on to the session and its guard starts.
    void LogOn(std::uint32_t sessionId = kSession, std::string user = "alice") {
        system.LogOn(sessionId, std::move(user));
        Change(kLogon, sessionId);
    }

    FakeGuardSystem system;
    ServiceLoop loop;
    ServiceTime now = 0;
    std::optional<ServiceTime> next;
};

TEST(NextWaitMs, TheEarliestMomentHeldToWhatAWaitCanTake) {
    struct Row {
        std::string what;
        std::vector<std::optional<ServiceTime>> dues;
        std::optional<std::uint32_t> wait;
    };
    const Row rows[] = {
        {"nothing due: until an event", {}, std::nullopt},
        {"no part has a moment", {std::nullopt, std::nullopt}, std::nullopt},
        {"one part's moment", {std::nullopt, 5000}, 5000U},
        {"the earliest of several", {60000, 1500, std::nullopt, 30000}, 1500U},
        {"past is now", {-20, 400}, 0U},
        {"beyond what a wait takes", {ServiceTime{1} << 40}, kLongestLoopWaitMs},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(NextWaitMs(row.dues), row.wait);
    }
}

TEST(ServiceLoop, ItsStartWritesItsEntriesThenGuardsTheListedSessions) {
    const CallFailure unwatched{"RegNotifyChangeKeyValue", 5, "Access is denied."};
    const CallFailure unserved{"CreateNamedPipeW", 231, "All pipe instances are busy."};
    struct Row {
        std::string what;
        std::optional<CallFailure> unwatched;
        std::optional<CallFailure> unserved;
        Ids ids;
    };
    const Row rows[] = {
        {"all set up", std::nullopt, std::nullopt,
         {kEventServiceStarted, kEventServiceSettings, kEventGuardStarted}},
        {"the policy cannot be watched: a warning, and it guards all the same", unwatched,
         std::nullopt,
         {kEventServiceStarted, kEventServiceSettings, kEventServiceSettingsWarning,
          kEventGuardStarted}},
        {"status cannot be served: only the view is lost", std::nullopt, unserved,
         {kEventServiceStarted, kEventServiceSettings, kEventStatusUnserved, kEventGuardStarted}},
        {"neither", unwatched, unserved,
         {kEventServiceStarted, kEventServiceSettings, kEventServiceSettingsWarning,
          kEventStatusUnserved, kEventGuardStarted}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Served served;
        served.system.LogOn(kSession, "alice");
        served.Start(row.unwatched, row.unserved);
        EXPECT_EQ(served.system.Ids(), row.ids);
        EXPECT_EQ(served.system.TakeCalls(), Calls{"start 3"});
        EXPECT_EQ(served.loop.GuardCount(), 1U);
        if (row.unwatched) {
            const auto* entry = served.system.EntryOf(kEventServiceSettingsWarning);
            ASSERT_NE(entry, nullptr);
            EXPECT_NE(entry->text.find("RegNotifyChangeKeyValue"), std::string::npos) << entry->text;
            EXPECT_NE(entry->text.find("takes effect at the service's next start"),
                      std::string::npos);
        }
    }
}

// What a start could not give its guard (the raised level, the user's environment) and a
// status pipe given up later are the same for the whole run: one entry each, naming the call.
TEST(ServiceLoop, ShortfallsOfTheStartsAndALostStatusPipeAreWrittenOncePerRun) {
    Served served;
    served.Start();
    GuardLaunch shortOf;
    shortOf.outcome = StartOutcome::kStarted;
    shortOf.integrityStep = "SetTokenInformation";
    shortOf.integrityError = 5;
    shortOf.environmentStep = "CreateEnvironmentBlock";
    shortOf.environmentError = 1314;
    served.system.launches = {shortOf, shortOf};
    served.LogOn(kSession, "alice");
    served.LogOn(kSession + 1, "bob");
    EXPECT_EQ(served.loop.GuardCount(), 2U);
    const CallFailure lost{"ConnectNamedPipe", 232, "The pipe is being closed."};
    served.loop.StatusLost(lost);
    served.loop.StatusLost(lost);
    const Ids ids = served.system.Ids();
    for (const std::int32_t id :
         {kEventGuardIntegrityKept, kEventGuardEnvironmentKept, kEventStatusUnserved}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1);
    }
    const auto* environment = served.system.EntryOf(kEventGuardEnvironmentKept);
    ASSERT_NE(environment, nullptr);
    EXPECT_NE(environment->text.find("CreateEnvironmentBlock returned error 1314 (message 1314)"),
              std::string::npos)
        << environment->text;
    EXPECT_NE(served.system.EntryOf(kEventStatusUnserved)->text.find("ConnectNamedPipe"),
              std::string::npos);
}

TEST(ServiceLoop, EachSessionChangeStartsAGuardOrNotAsItMeans) {
    const std::pair<std::uint32_t, bool> rows[] = {
        {Code(kLogon), true},           {Code(kConsoleConnect), true},
        {Code(kRemoteConnect), true},   {Code(kUnlock), true},
        {Code(kLock), false},           {Code(kConsoleDisconnect), false},
        {Code(kRemoteDisconnect), false}, {Code(kLogoff), false},
        {Code(kRemoteControl), false},  {Code(kCreate), false},
        {Code(kTerminate), false},      {0, false},
        {0xFFFFFFFFU, false},
    };
    for (const auto& [code, starts] : rows) {
        SCOPED_TRACE(code);
        Served served;
        served.Start();
        served.system.LogOn(kSession, "alice");
        served.loop.SessionChanged(code, kSession, served.now);
        served.RunTo(60000);
        EXPECT_EQ(served.system.TakeCalls(), starts ? Calls{"start 3"} : Calls{});
    }
}

TEST(ServiceLoop, ALogoffLetsGoOfTheGuardAndItsLateEndIsNoNews) {
    Served served;
    served.Start();
    served.LogOn();
    ASSERT_EQ(served.system.TakeCalls(), Calls{"start 3"});
    served.Change(kLogoff);
    EXPECT_EQ(served.system.TakeCalls(), Calls{"forget #1"});
    EXPECT_EQ(served.loop.GuardCount(), 0U);
    served.Ended(1, 1);
    served.RunTo(3'600'000);
    EXPECT_EQ(served.system.TakeCalls(), Calls{});
    EXPECT_EQ(served.system.Ids(), (Ids{kEventServiceStarted, kEventServiceSettings,
                                        kEventGuardStarted}));
}

TEST(ServiceLoop, AnEndIsTheSessionsOnlyWhileItsGuardIsTheOneThatEnded) {
    Served served;
    served.Start();
    served.LogOn();
    served.system.TakeCalls();
    served.Ended(1, 1);
    EXPECT_EQ(served.system.TakeCalls(), Calls{"forget #1"});
    served.RunTo(1000);  // the restart delay
    EXPECT_EQ(served.system.TakeCalls(), Calls{"start 3"});
    // The old guard's end again (a late notice), and an end under another session's id.
    served.Ended(1, 1);
    served.Ended(2, 1, kSession + 1);
    EXPECT_EQ(served.system.TakeCalls(), Calls{});
    EXPECT_EQ(served.loop.GuardCount(), 1U);
    EXPECT_EQ(served.system.Ids(), (Ids{kEventServiceStarted, kEventServiceSettings,
                                        kEventGuardStarted, kEventGuardRestarted}));
}

// The exit code of "nothing" stands only where no policy sets another action: the user
// could have had code of theirs end the guard with it.
TEST(ServiceLoop, TheNothingEndStandsOnlyWhereNoPolicySetsAnotherAction) {
    struct Row {
        std::string what;
        std::string computerAction;
        std::string userAction;
        std::uint32_t exitCode;
        bool restarted;
    };
    const Row rows[] = {
        {"no policy", "", "", kExitCodeEndedByAction, false},
        {"computer policy sets nothing", "nothing", "logout", kExitCodeEndedByAction, false},
        {"computer policy sets logout", " logout ", "", kExitCodeEndedByAction, true},
        {"the user's policy sets lock", "", "lock", kExitCodeEndedByAction, true},
        {"a one-character value sets nothing", "x", "", kExitCodeEndedByAction, false},
        {"any other end is restarted", "", "", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Served served;
        if (!row.computerAction.empty()) {
            served.system.cleanup.computerPolicy["TimeOutAction"] = row.computerAction;
        }
        if (!row.userAction.empty()) {
            served.system.cleanup.userPolicy[kSession]["TimeOutAction"] = row.userAction;
        }
        served.Start();
        served.LogOn();
        served.Ended(1, row.exitCode);
        served.RunTo(60000);
        const Ids ids = served.system.Ids();
        EXPECT_EQ(ids.back(), row.restarted ? kEventGuardRestarted : kEventGuardNotRestarted);
        EXPECT_EQ(served.loop.GuardCount(), row.restarted ? 1U : 0U);
    }
}

TEST(ServiceLoop, AGuardWhoseEndCannotBeWatchedIsEndedAndTheStartCountsAsFailed) {
    KeeperTimings timings;
    const CallFailure watch{"RegisterWaitForSingleObject", 8, "Not enough memory."};
    struct Row {
        std::string what;
        int refusedEnds;
        Calls calls;  // the first start to the next start
    };
    const Row rows[] = {
        {"ended at once", 0, {"start 3", "end #1", "forget #1", "start 3"}},
        {"its end refused twice: tried again until it ends",
         2,
         {"start 3", "end #1", "start 3", "end #1", "end #1", "forget #1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Served served(timings);
        served.Start();
        GuardLaunch unwatched;
        unwatched.outcome = StartOutcome::kStarted;
        unwatched.unwatched = watch;
        served.system.launches = {unwatched};
        served.system.refusedEnds = row.refusedEnds;
        served.LogOn();
        EXPECT_EQ(served.loop.GuardCount(), 0U);
        served.RunTo(2 * timings.endRetry);
        EXPECT_EQ(served.system.TakeCalls(), row.calls);
        EXPECT_EQ(served.loop.GuardCount(), 1U) << "the start is tried again";
        const auto* failed = served.system.EntryOf(kEventGuardStartFailed);
        ASSERT_NE(failed, nullptr);
        EXPECT_NE(failed->text.find("RegisterWaitForSingleObject failed with error 8: message 8"),
                  std::string::npos)
            << failed->text;
        const auto* unended = served.system.EntryOf(kEventGuardUnended);
        ASSERT_EQ(unended != nullptr, row.refusedEnds > 0);
        if (unended != nullptr) {
            EXPECT_EQ(unended->text,
                      "The service started a guard in session 3 (LAB\\alice), process 4001, but "
                      "could not watch for its end (RegisterWaitForSingleObject failed with "
                      "error 8: Not enough memory), and could not end it: TerminateProcess "
                      "failed with error 5: Access is denied. That guard may go on running "
                      "beside the one that replaces it. The service tries to end it again "
                      "every 10 seconds.");
            EXPECT_EQ(unended->sid, FakeCleanupSystem::SidOf(kSession));
        }
        EXPECT_EQ(served.system.kept, (std::set<GuardId>{2}));
    }
}

TEST(ServiceLoop, ASilentGuardWhoseEndIsRefusedIsWrittenOnceAndEndedAgain) {
    KeeperTimings timings;
    Served served(timings);
    served.Start();
    served.LogOn();
    served.system.TakeCalls();
    served.system.silent = true;
    served.system.refusedEnds = 2;
    // Silent for three looks half a wait apart, after the start's allowance.
    const ServiceTime silentAt =
        timings.startAllowance + timings.silentLooks * (timings.longestWait / 2);
    served.RunTo(silentAt + 2 * timings.endRetry);
    EXPECT_EQ(served.system.TakeCalls(), (Calls{"end #1", "end #1", "end #1"}));
    EXPECT_EQ(served.system.exitCodes[1], kExitCodeNoSignOfLife);
    served.system.silent = false;
    served.Ended(1, kExitCodeNoSignOfLife);
    served.RunTo(served.now + timings.restartDelay);
    EXPECT_EQ(served.system.Ids(),
              (Ids{kEventServiceStarted, kEventServiceSettings, kEventGuardStarted,
                   kEventGuardEndFailed, kEventGuardReplaced}));
    EXPECT_NE(served.system.EntryOf(kEventGuardEndFailed)->text.find(
                  "TerminateProcess failed with error 5: Access is denied"),
              std::string::npos);
}

TEST(ServiceLoop, StoppingEndsEveryGuardAndWritesEachItCouldNotEnd) {
    struct Row {
        std::string what;
        int refusedEnds;
        std::string stopping;
        std::size_t unended;
    };
    const Row rows[] = {
        {"both ended", 0, "It ended the guards it kept, in 2 sessions;", 0},
        {"one refused", 1, "It ended the guards it kept, in 1 session;", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Served served;
        served.Start();
        served.LogOn(2, "ana");
        served.LogOn(kSession, "bob");
        served.system.TakeCalls();
        served.system.refusedEnds = row.refusedEnds;
        EXPECT_EQ(served.loop.Stop(), 2 - row.unended);
        EXPECT_EQ(served.system.TakeCalls(), (Calls{"end #1", "forget #1", "end #2", "forget #2"}));
        EXPECT_TRUE(served.system.kept.empty());
        const Ids ids = served.system.Ids();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kEventGuardUnended),
                  static_cast<std::ptrdiff_t>(row.unended));
        EXPECT_EQ(ids.back(), kEventServiceStopping);
        EXPECT_NE(served.system.cleanup.entries.back().text.find(row.stopping), std::string::npos)
            << served.system.cleanup.entries.back().text;
        if (row.unended > 0) {
            EXPECT_EQ(served.system.EntryOf(kEventGuardUnended)->text,
                      "The Dozewarden service is stopping and could not end the guard in session "
                      "2 (LAB\\ana), process 4001: TerminateProcess failed with error 5: Access "
                      "is denied. That guard goes on running until it ends by itself or the "
                      "session ends.");
        }
    }
}

// Guards that keep ending past the limit: the service runs the action itself, the one a
// policy sets before the one the guards reported, and a refusal is written.
TEST(ServiceLoop, StandsInWithThePolicysActionAndWritesARefusal) {
    struct Row {
        std::string what;
        std::string policyAction;
        bool refused;
        std::vector<std::uint32_t> disconnects;
        std::vector<std::uint32_t> logOffs;
        std::int32_t id;
    };
    const Row rows[] = {
        {"the guards' lock, as a disconnect", "", false, {kSession}, {}, kEventServiceStoodIn},
        {"policy's logout over the guards' lock", "logout", false, {}, {kSession},
         kEventServiceStoodIn},
        {"a refused disconnect", "", true, {kSession}, {}, kEventStandInFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Served served;
        if (!row.policyAction.empty()) {
            served.system.cleanup.computerPolicy["TimeOutAction"] = row.policyAction;
        }
        if (row.refused) {
            served.system.disconnectFailure = CallFailure{"WTSDisconnectSession", 7022, ""};
        }
        served.Start();
        served.LogOn();
        GuardReport report;
        report.checks = 1;
        report.nextCheckAt = 60000;
        report.warningAt = 1500;
        report.limitAt = 2000;
        report.warningMs = 500;
        report.action = kLockAction;
        served.system.reports[kSession] = report;
        served.RunTo(3000);
        served.Ended(1, 1);  // after the limit and the warning, with no action seen
        EXPECT_EQ(served.system.disconnects, row.disconnects);
        EXPECT_EQ(served.system.cleanup.logOffs, row.logOffs);
        const Ids ids = served.system.Ids();
        EXPECT_NE(std::find(ids.begin(), ids.end(), row.id), ids.end());
        if (row.refused) {
            EXPECT_NE(served.system.EntryOf(row.id)->text.find("error 7022: message 7022"),
                      std::string::npos)
                << served.system.EntryOf(row.id)->text;
        }
    }
}

TEST(ServiceLoop, StatusShowsEachKeptSessionWithItsUserStateAndGuard) {
    Served served;
    served.Start();
    served.LogOn(2, "ana");
    served.LogOn(kSession, "bob");
    served.Ended(2, kExitCodeEndedByAction, kSession);  // "nothing": no guard until a logon
    const ServiceStatus status = served.loop.Status(served.now);
    ASSERT_EQ(status.sessions.size(), 2U);
    EXPECT_EQ(status.sessions[0].sessionId, 2U);
    EXPECT_EQ(status.sessions[0].user, "LAB\\ana");
    EXPECT_EQ(status.sessions[0].state, "active");
    EXPECT_EQ(status.sessions[0].guardProcessId, std::optional<std::uint32_t>(4001));
    EXPECT_EQ(status.sessions[0].guardStarted, "2027-01-03 05:12:11");
    EXPECT_EQ(status.sessions[1].guardProcessId, std::nullopt);
    EXPECT_EQ(status.sessions[1].noGuardReason,
              "the action nothing ran: no guard until the next logon");
}

TEST(ServiceLoop, TheNextWaitIsTheEarliestOfTheKeepersAndTheCleanupsMoments) {
    KeeperTimings timings;
    Served served(timings);
    // Nothing kept and no policy: until an event.
    served.Start();
    EXPECT_EQ(served.next, std::nullopt);
    // A computer nobody uses, shut down after a minute.
    served.system.cleanup.computerPolicy = {{"NoUserAction", "shutdown"},
                                            {"NoUserSeconds", "60"}};
    served.loop.PolicyChanged(served.now);
    EXPECT_EQ(served.loop.Turn(served.now), std::optional<ServiceTime>(60000));
    // A guard: its first report is looked for soon, and the computer is in use.
    served.LogOn();
    EXPECT_EQ(served.next, std::optional<ServiceTime>(timings.checkGrace));
    served.RunTo(120000);
    EXPECT_TRUE(served.system.cleanup.shutDowns.empty());
}

TEST(ServiceLoop, AFailureThatStopsTheServiceIsWrittenAndItsErrorReturned) {
    Served served;
    EXPECT_EQ(served.loop.Failed({"WaitForMultipleObjects", 6, "The handle is invalid."}), 6U);
    ASSERT_EQ(served.system.Ids(), Ids{kEventServiceFailed});
    EXPECT_NE(served.system.cleanup.entries[0].text.find("WaitForMultipleObjects"),
              std::string::npos);
}

}  // namespace
}  // namespace dozewarden
