#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeServiceSystem.h"
#include "GuardService.h"
#include "ServiceApiPatch.h"
#include "entries/GuardTexts.h"
#include "startup/ExitCodes.h"

// The service's loop, served on a thread of its own against simulated sessions and guards:
// under Wine, which lists no sessions at all, this is how its decisions meet its waits.
namespace dozewarden::win32 {
namespace {

using namespace std::chrono_literals;
using enum SessionState;

constexpr DWORD kLogon = 5;
constexpr DWORD kLogoff = 6;
constexpr DWORD kRemoteDisconnect = 4;

class ServedService {
public:
    // The service's least NoUserSeconds and DisconnectedSeconds are a second here, so that
    // its waits can be seen in real time.
    explicit ServedService(FakeServiceSystem& system, KeeperTimings timings = {})
        : service_(system, L"C:\\dw\\dozewarden.exe", L"L:lock T:600", timings,
                   CleanupTimings{.leastSeconds = 1}),
          thread_([this] { result_ = service_.Serve(); }) {}
    ~ServedService() {
        service_.Stop();
        thread_.join();
    }
    GuardService& operator*() { return service_; }
    GuardService* operator->() { return &service_; }

private:
    const testing::OwnStatusPipe pipe_;  // before the loop that makes it
    GuardService service_;
    DWORD result_ = 0;
    std::thread thread_;
};

TEST(GuardService, ShutsDownAComputerNobodyUsesOnlyAfterItsLimitAndWithAnEntryFirst) {
    // As under Wine and at a real logon screen: nobody is logged on, no guard can start.
    FakeServiceSystem system;
    system.SetSession(1, kConnected, "");  // a real console at the logon screen
    system.SetConsole(1);
    system.SetComputerPolicy({{"NoUserAction", "shutdown"}, {"NoUserSeconds", "02"}});
    const auto started = std::chrono::steady_clock::now();
    {
        ServedService service(system);
        ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return !system.ShutDowns().empty(); }, 5s));
        EXPECT_GE(std::chrono::steady_clock::now() - started, 1900ms);
        EXPECT_EQ(system.ShutDowns(), std::vector<bool>{false});
        EXPECT_EQ(system.Starts(), 0U);
    }
    const auto entries = system.Entries();
    ASSERT_GE(entries.size(), 4U);
    EXPECT_EQ(entries[0].id, kEventServiceStarted);
    EXPECT_EQ(entries[1].id, kEventServiceSettings);
    EXPECT_NE(entries[1].text.find("NoUserAction=\"shutdown\" (computer policy)"), std::string::npos);
    EXPECT_EQ(entries[2].id, kEventNoUserAction);
    EXPECT_EQ(entries.back().id, kEventServiceStopping);
}

TEST(GuardService, NeverShutsDownWhileAGuardRunsOrAUserIsLoggedOn) {
    FakeServiceSystem system;
    // Windows lists nobody (as Wine), but the console session's guard runs.
    system.SetConsole(1);
    system.SetSession(1, kActive, "alice");
    system.SetComputerPolicy({{"NoUserAction", "reboot"}, {"NoUserSeconds", "01"}});
    ServedService service(system);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == 1; }, 5s));
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(system.ShutDowns().empty());
    // Its guard ran "nothing": the user is still logged on.
    ASSERT_TRUE(system.EndGuardOf(1, kExitCodeEndedByAction));
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventGuardNotRestarted) == 1; }, 5s));
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(system.ShutDowns().empty());
    // The user logs off: a whole limit later the computer restarts.
    system.RemoveSession(1);
    const auto loggedOff = std::chrono::steady_clock::now();
    service->PostSessionChange(kLogoff, 1);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return !system.ShutDowns().empty(); }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - loggedOff, 900ms);
    EXPECT_EQ(system.ShutDowns(), std::vector<bool>{true});
}

TEST(GuardService, LogsOffASessionLeftDisconnectedNamingItsUser) {
    FakeServiceSystem system;
    system.SetSession(2, kActive, "bob");
    system.SetComputerPolicy({{"DisconnectedSeconds", "01"}});
    ServedService service(system);
    service->PostSessionChange(kLogon, 2);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == 1; }, 5s));
    system.SetSession(2, kDisconnected, "bob");
    service->PostSessionChange(kRemoteDisconnect, 2);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return !system.LogOffs().empty(); }, 5s));
    EXPECT_EQ(system.LogOffs(), std::vector<std::uint32_t>{2});
    bool named = false;
    for (const auto& entry : system.Entries()) {
        if (entry.id == kEventDisconnectedLogOff) {
            named = entry.text.find("Session 2 (LAB\\bob) has been disconnected for 1 second") == 0;
        }
    }
    EXPECT_TRUE(named);
}

TEST(GuardService, AFailedListOfTheSessionsIsWarnedOfAndListedAgainUntilEveryUserHasAGuard) {
    FakeServiceSystem system;
    system.SetConsole(1);
    system.SetSession(1, kActive, "alice");
    system.SetSession(3, kActive, "bob");  // remote: no notification names it
    system.FailLists(2);
    KeeperTimings timings;
    timings.relistDelay = 300;
    timings.longestWait = 600;
    const auto started = std::chrono::steady_clock::now();
    ServedService service(system, timings);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == 1; }, 5s));
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == 2; }, 5s));
    // The start's list, one after 300 ms that fails too, one 600 ms later that works.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 850ms);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(system.Lists(), 3U);
    EXPECT_EQ(system.EntryCount(kEventSessionsUnlisted), 1U);
    EXPECT_EQ(system.EntryCount(kEventGuardStarted), 2U);
    for (const auto& entry : system.Entries()) {
        if (entry.id == kEventSessionsUnlisted) {
            EXPECT_EQ(entry.text.find("The Dozewarden service could not list the sessions: "
                                      "WTSEnumerateSessionsW failed with error 1722"),
                      0U)
                << entry.text;
            EXPECT_NE(entry.text.find("a guard runs in session 1 and in a session"),
                      std::string::npos)
                << entry.text;
        }
    }
}

// A program of the user's that ends the guard again and again: each new guard is told what
// the one before reported of the idle period, the ends have their 1055 within the minute,
// and once the limit and the warning period are over without an action the service
// disconnects the session itself (the stand-in for a lock).
TEST(GuardService, GuardsThatKeepEndingCarryTheCountOnAndTheServiceActsInTheirPlace) {
    FakeServiceSystem system;
    system.SetConsole(1);
    system.SetSession(1, kActive, "alice");
    KeeperTimings timings;
    timings.restartDelay = 50;
    ServedService service(system, timings);
    const IdleFacts facts{.periodInput = 1000, .heldMs = 0, .warnedMs = 1500};
    const std::uint64_t limitAt = ::GetTickCount64() + 500;
    GuardReport report;
    report.checks = 3;
    report.facts = facts;
    report.nextCheckAt = ::GetTickCount64() + 60'000;
    report.limitAt = limitAt;
    report.warningAt = limitAt - 1000;
    report.warningMs = 1000;
    report.action = 0;  // lock
    for (std::size_t end = 1; end <= 6; ++end) {
        ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return system.Starts() == end; }, 5s));
        ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == 1; }, 5s));
        system.SetReport(1, report);
        ASSERT_TRUE(system.EndGuardOf(1, 1));
        std::this_thread::sleep_for(200ms);
    }
    const std::vector<GuardChannel> channels = system.Channels();
    ASSERT_GE(channels.size(), 6U);
    EXPECT_EQ(channels.front().carried, std::nullopt) << "the session's first guard";
    EXPECT_EQ(channels[5].carried, facts);
    EXPECT_EQ(system.EntryCount(kEventGuardEndsAlarm), 1U);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return !system.Disconnects().empty(); }, 5s));
    EXPECT_GE(::GetTickCount64(), limitAt + 1000) << "not before the warning period is over";
    EXPECT_EQ(system.Disconnects(), std::vector<std::uint32_t>{1});
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventServiceStoodIn) == 1; }, 5s));
    for (const auto& entry : system.Entries()) {
        if (entry.id != kEventServiceStoodIn) continue;
        EXPECT_NE(entry.text.find("the action \"lock\""), std::string::npos) << entry.text;
        EXPECT_NE(entry.text.find("(WTSDisconnectSession)"), std::string::npos) << entry.text;
    }
}

// Guards ended before any of them could report: the service goes by the limit, warning
// and action of the computer policy, from the first guard's start, and disconnects the
// session (the stand-in for a lock) once they have passed.
TEST(GuardService, GuardsEndedBeforeTheirFirstReportAreStoodInForByThePolicysLimit) {
    FakeServiceSystem system;
    system.SetConsole(1);
    system.SetSession(1, kActive, "alice");
    system.SetComputerPolicy(
        {{"IDLESECONDS", "02"}, {"IdleWarningSeconds", "01"}, {"TimeOutAction", "lock"}});
    KeeperTimings timings;
    timings.restartDelay = 50;
    ServedService service(system, timings);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return system.Starts() == 1; }, 5s));
    const std::uint64_t firstStart = ::GetTickCount64();
    std::size_t ended = 0;
    while (system.Disconnects().empty() && ::GetTickCount64() < firstStart + 10'000) {
        if (system.EndGuardOf(1, 1)) ++ended;
        std::this_thread::sleep_for(150ms);
    }
    ASSERT_EQ(system.Disconnects(), std::vector<std::uint32_t>{1}) << ended << " ends";
    EXPECT_GE(::GetTickCount64(), firstStart + 3000 - 100)
        << "not before the policy's limit and warning";
    EXPECT_EQ(system.EntryCount(kEventServiceStoodIn), 1U);
}

// A silent guard whose end is refused: an entry naming the call and its error, the end
// tried again, and once it is accepted the guard is replaced.
TEST(GuardService, ASilentGuardWhoseEndIsRefusedIsWrittenAboutEndedAgainAndReplaced) {
    FakeServiceSystem system;
    system.SetSession(2, kActive, "bob");
    KeeperTimings timings;
    timings.longestWait = 400;  // a look every 200 ms
    timings.startAllowance = 0;
    timings.restartDelay = 100;
    timings.endRetry = 500;
    ServedService service(system, timings);
    service->PostSessionChange(kLogon, 2);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventGuardStarted) == 1; }, 5s));
    system.RefuseEnds(1);
    system.SetSilent(true);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventGuardEndFailed) == 1; }, 5s));
    EXPECT_EQ(system.Starts(), 1U);
    system.SetSilent(false);  // the next guard gives its signs
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventGuardReplaced) == 1; }, 5s));
    EXPECT_EQ(system.EndsAsked(), 2U);
    EXPECT_EQ(system.Starts(), 2U);
    EXPECT_EQ(service->GuardCount(), 1U);
    std::vector<std::int32_t> ids;
    for (const auto& entry : system.Entries()) {
        if (entry.id == kEventGuardEndFailed) {
            EXPECT_EQ(entry.text.find("The guard in session 2 (LAB\\bob) gave no sign of life"),
                      0U)
                << entry.text;
            EXPECT_NE(entry.text.find("TerminateProcess failed with error 5: Access is denied."),
                      std::string::npos)
                << entry.text;
        }
        if (entry.id != kEventServiceStarted && entry.id != kEventServiceSettings) {
            ids.push_back(entry.id);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{kEventGuardStarted, kEventGuardEndFailed,
                                              kEventGuardReplaced}));
}

TEST(GuardService, GuardsThatCannotBeRaisedStartAtTheirUsersLevelWithOneEntry) {
    FakeServiceSystem system;
    system.RefuseRaises();
    system.SetSession(1, kActive, "alice");
    system.SetSession(2, kActive, "bob");
    ServedService service(system);
    service->PostSessionChange(kLogon, 1);
    service->PostSessionChange(kLogon, 2);
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == 2; }, 5s));
    ASSERT_TRUE(system.EndGuardOf(1, 1));
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventGuardRestarted) == 1; }, 5s));
    EXPECT_EQ(service->GuardCount(), 2U);
    EXPECT_EQ(system.EntryCount(kEventGuardIntegrityKept), 1U) << "one for the run, not per guard";
    for (const auto& entry : system.Entries()) {
        if (entry.id != kEventGuardIntegrityKept) continue;
        EXPECT_EQ(entry.text.find("The service could not start the guards above the integrity "
                                  "level of their users' programs: SetTokenInformation "
                                  "returned error 1314 ("),
                  0U)
            << entry.text;
    }
}

TEST(GuardService, WatchesFarMoreGuardsThanOneWaitCanHold) {
    constexpr std::uint32_t kSessions = 200;
    FakeServiceSystem system;
    ServedService service(system);
    for (std::uint32_t id = 1; id <= kSessions; ++id) {
        system.SetSession(id, kActive, "user" + std::to_string(id));
        service->PostSessionChange(kLogon, id);
    }
    ASSERT_TRUE(FakeServiceSystem::WaitUntil([&] { return service->GuardCount() == kSessions; }, 10s));
    // Every guard's end is seen, the last as the first: each is started again.
    for (std::uint32_t id = 1; id <= kSessions; id += 2) ASSERT_TRUE(system.EndGuardOf(id, 1));
    ASSERT_TRUE(FakeServiceSystem::WaitUntil(
        [&] { return system.EntryCount(kEventGuardRestarted) == kSessions / 2; }, 10s));
    EXPECT_EQ(service->GuardCount(), kSessions);
    EXPECT_EQ(system.EntryCount(kEventGuardStartFailed), 0U);
}

}  // namespace
}  // namespace dozewarden::win32
