/*
 * Drives SessionCleanup with a hand-moved clock and FakeCleanupSystem, and checks when it shuts
 * the computer down or logs off a disconnected session, and which entries it writes. Each test
 * sets policy and sessions in the fake, calls Start once, and then reports changes through
 * SessionChanged or PolicyChanged while RunUntil plays the service's wake-ups. The fake's session
 * list and the notices are separate: changing the list without a notice imitates a lost one.
 * Limits are probed one millisecond before and exactly when they are due.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FakeCleanupSystem.h"
#include "entries/GuardTexts.h"
#include "service/SessionCleanup.h"
#include "session/SessionChangeCodes.h"

namespace dozewarden {
namespace {

using enum SessionState;
using Ids = std::vector<std::int32_t>;
// The wait the tests expect between two attempts, and between two queries of a session's state, in
// milliseconds.
constexpr ServiceTime kRetry = 60000;
constexpr std::uint32_t kRemoteConnect = CodeNumber(SessionChangeCode::kRemoteConnect);
constexpr std::uint32_t kRemoteDisconnect = CodeNumber(SessionChangeCode::kRemoteDisconnect);
constexpr std::uint32_t kLogoff = CodeNumber(SessionChangeCode::kLogoff);

// Runs the cleanup as the service would: Check at every wake, and a wake when it asks.
void RunUntil(SessionCleanup& cleanup, ServiceTime& now, ServiceTime until, bool keeperBusy) {
    // Time jumps straight to the next wake that the cleanup asks for, so a wrong TimeUntilNext
    // shows up as an action that comes late or not at all.
    while (now < until) {
        cleanup.Check(now, keeperBusy);
        const auto wait = cleanup.TimeUntilNext(now);
        // No wait means that nothing is pending; only a change from outside could make another
        // check useful.
        if (!wait) break;
        // At least 1 ms is added, since a wait of 0 would otherwise keep the loop at the same time
        // forever. The jump is capped at the end time so that no test runs past the moment it
        // wants to look at.
        now = std::min(until, now + std::max<ServiceTime>(*wait, 1));
    }
    // The last check falls exactly on the end time, even if the loop stopped early. Calling this
    // again with a later end continues from there.
    now = until;
    cleanup.Check(now, keeperBusy);
}

// Covers the whole course: waiting, a refused attempt, a silent second refusal and a success that
// is reported because a failure was reported before.
TEST(SessionCleanup, ShutsDownAComputerNobodyUsesAfterItsLimitAndRetriesARefusal) {
    FakeCleanupSystem system;
    system.computerPolicy = {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "600"}};
    // Neither session has a user name, so both leave the computer unused; the disconnected state
    // of session 0 alone does not make it a session to log off.
    system.list.sessions = {{0, kDisconnected, "", "", false}, {1, kConnected, "", "", false}};
    system.shutDownFailure = CallFailure{"InitiateSystemShutdownExW", 5, "Access is denied."};
    SessionCleanup cleanup(system, 0);
    cleanup.Start(0, system.list);
    ServiceTime now = 0;
    RunUntil(cleanup, now, 599999, false);
    EXPECT_TRUE(system.shutDowns.empty());
    // 600000 - 599999 leaves 1 ms, which shows that the limit is counted exactly from the start at
    // 0.
    EXPECT_EQ(cleanup.TimeUntilNext(now), std::optional<ServiceTime>(1));
    RunUntil(cleanup, now, 600000, false);
    EXPECT_EQ(system.shutDowns, std::vector<bool>{false});
    // The entry that announces the action comes before the one about its failure, so the
    // announcement exists even when the call is refused.
    EXPECT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventNoUserAction, kEventNoUserActionFailed}));
    EXPECT_NE(system.entries[1].text.find("for 10 minutes (NoUserSeconds=600)"), std::string::npos);
    // The same refusal a minute later is not written again; one that works is.
    RunUntil(cleanup, now, 600000 + kRetry, false);
    EXPECT_EQ(system.shutDowns.size(), 2U);
    EXPECT_EQ(system.entries.size(), 3U);
    system.shutDownFailure.reset();
    // The attempts fall at 600000, 660000 and 720000. The third works, 2 minutes after the first
    // one failed, which is what the entry has to say.
    RunUntil(cleanup, now, 600000 + 2 * kRetry, false);
    EXPECT_EQ(system.shutDowns.size(), 3U);
    EXPECT_EQ(system.Ids().back(), kEventServiceRetrySucceeded);
    EXPECT_NE(system.entries.back().text.find("accepted at attempt 3, 2 minutes after"),
              std::string::npos);
}

// One sign of use is enough, and not knowing counts as use: when the sessions cannot be listed,
// the computer must stay up.
TEST(SessionCleanup, NeverActsWhileAnyoneOrAnyGuardIsThere) {
    struct Row {
        std::string what;
        SessionList list;
        bool keeperBusy;
    };
    // In each list the first value says whether the listing worked and the second holds its error.
    // The state of a session does not matter here as long as it has a user: disconnected and going
    // down both keep the computer in use.
    const Row rows[] = {
        {"a guard runs though Windows lists nobody", {true, 0, {}}, true},
        {"a disconnected user", {true, 0, {{2, kDisconnected, "bob", "LAB", true}}}, false},
        {"a user in a session that is going down", {true, 0, {{2, kDown, "bob", "LAB", false}}}, false},
        {"the sessions cannot be listed", {false, 1722, {}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeCleanupSystem system;
        // The 10 seconds count as 60, so running to 100000 ms goes well past the limit, and a
        // shutdown would show if one were due.
        system.computerPolicy = {{"NoUserAction", "reboot"}, {"NoUserSeconds", "10"}};
        system.list = row.list;
        SessionCleanup cleanup(system, 0);
        cleanup.Start(0, system.list);
        ServiceTime now = 0;
        RunUntil(cleanup, now, 100000, row.keeperBusy);
        EXPECT_TRUE(system.shutDowns.empty());
        // While the computer counts as used there is no countdown, so no wake is requested either.
        EXPECT_EQ(cleanup.TimeUntilNext(now), std::nullopt);
    }
}

// Listing the sessions is a call into Windows, so it is counted: none while the setting is off,
// and none while a guard already proves that somebody is there.
TEST(SessionCleanup, AsksWindowsForTheSessionsOnlyWhenTheServiceKnowsOfNoUserAndItMatters) {
    FakeCleanupSystem system;
    SessionCleanup cleanup(system, 0);
    // The first list is handed in by the caller and therefore does not count as a listing.
    cleanup.Start(0, system.list);
    cleanup.Check(1000, false);  // off
    system.computerPolicy = {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "60"}};
    cleanup.PolicyChanged(2000);
    // Turning the setting on starts the countdown but leaves the question of who is logged on to
    // the next check.
    EXPECT_EQ(system.listings, 0);
    cleanup.Check(4000, false);
    EXPECT_EQ(system.listings, 1);
    // Turned on at 2 s: a whole limit from then, not from the start.
    EXPECT_EQ(cleanup.TimeUntilNext(4000), std::optional<ServiceTime>(58000));
    cleanup.Check(5000, true);  // a guard runs: in use, without asking
    EXPECT_EQ(system.listings, 1);
    // Use ends the running countdown; it is not merely paused.
    EXPECT_EQ(cleanup.TimeUntilNext(5000), std::nullopt);
    EXPECT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventServiceSettings}));
    EXPECT_NE(system.entries[1].text.find("changed while running"), std::string::npos);
    // The policy is read again and compared with the one in effect, so repeated notices do not
    // fill the log.
    cleanup.PolicyChanged(5000);  // nothing changed: no entry
    EXPECT_EQ(system.entries.size(), 2U);
}

// The limit belongs to each session's own user, so two sessions disconnected at the same moment
// can have different fates.
TEST(SessionCleanup, LogsOffASessionDisconnectedForItsUsersLimitNamingUserAndSession) {
    FakeCleanupSystem system;
    system.list.sessions = {{3, kActive, "alice", "LAB", true}, {4, kActive, "bob", "LAB", true}};
    // The fake keeps user policies by session number.
    system.userPolicy[3] = {{"DisconnectedSeconds", "600"}};  // alice's policy; bob has none
    SessionCleanup cleanup(system, 0);
    cleanup.Start(0, system.list);
    // The list is changed before the notice is given, because the cleanup checks the state again
    // before it logs anyone off and would otherwise find the session active.
    system.list.sessions[0].state = kDisconnected;
    system.list.sessions[1].state = kDisconnected;
    cleanup.SessionChanged(kRemoteDisconnect, 3, 1000);
    cleanup.SessionChanged(kRemoteDisconnect, 4, 1000);
    ServiceTime now = 1000;
    // A busy keeper holds back a shutdown but not a log-off; the two cleanups are independent. The
    // limit is 1000 + 600000 = 601000, so nothing may happen at 600999.
    RunUntil(cleanup, now, 600999, true);
    EXPECT_TRUE(system.logOffs.empty());
    RunUntil(cleanup, now, 601000, true);
    EXPECT_EQ(system.logOffs, std::vector<std::uint32_t>{3});
    ASSERT_EQ(system.Ids().back(), kEventDisconnectedLogOff);
    EXPECT_EQ(system.entries.back().text,
              "Session 3 (LAB\\alice) has been disconnected for 10 minutes (DisconnectedSeconds=600, "
              "user policy). Its user will now be LOGGED OFF.");
    // The entry carries the SID of the user concerned, so it can be found by user and not just by
    // its text.
    EXPECT_EQ(system.entries.back().sid, FakeCleanupSystem::SidOf(3));
    // The log-off notice removes the session. An accepted log-off call alone does not, as the
    // retries in the later tests show.
    cleanup.SessionChanged(kLogoff, 3, 602000);
    EXPECT_EQ(cleanup.DisconnectedCount(), 1U);  // bob's stays, without a limit
    EXPECT_EQ(cleanup.TimeUntilNext(602000), std::nullopt);
}

// Just before a log-off the present state is asked for. This keeps a user who came back from being
// thrown out when the reconnect notice never arrived.
TEST(SessionCleanup, ADisconnectedSessionThatCameBackOrWentUnnoticedIsLeftAlone) {
    FakeCleanupSystem system;
    system.computerPolicy = {{"DisconnectedSeconds", "60"}};
    system.list.sessions = {{2, kDisconnected, "carol", "LAB", false},
                            {5, kDisconnected, "dave", "LAB", true},
                            {6, kDisconnected, "erin", "LAB", true}};
    system.logOffFailure = CallFailure{"WTSLogoffSession", 5, "Access is denied."};
    SessionCleanup cleanup(system, 0);
    cleanup.Start(0, system.list);  // found disconnected: counted from the start
    system.list.sessions[0].state = kActive;  // carol came back, the notice was lost
    // After this, erin's session stands at index 1, which the change of state further down relies
    // on.
    system.list.sessions.erase(system.list.sessions.begin() + 1);  // dave's session went
    ServiceTime now = 0;
    RunUntil(cleanup, now, 60000, false);
    // All three limits end at 60000, but carol's session is active again and dave's is gone, so
    // only erin's is tried.
    EXPECT_EQ(system.logOffs, std::vector<std::uint32_t>{6});
    EXPECT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventDisconnectedLogOff,
                                 kEventDisconnectedLogOffFailed}));
    RunUntil(cleanup, now, 60000 + kRetry, false);
    EXPECT_EQ(system.logOffs.size(), 2U);
    EXPECT_EQ(system.entries.size(), 3U);  // the same refusal again: no new entry
    system.list.sessions[1].state = kConnected;  // erin reconnected meanwhile
    // The notice comes 1 ms after the second attempt, so the third one, due at 180000, must be
    // dropped.
    cleanup.SessionChanged(kRemoteConnect, 6, 60000 + kRetry + 1);
    RunUntil(cleanup, now, 60000 + 3 * kRetry, false);
    EXPECT_EQ(system.logOffs.size(), 2U);
    // Nothing is left: two sessions were forgotten by the check at 60000 and erin's by the notice.
    EXPECT_EQ(cleanup.DisconnectedCount(), 0U);
}

// Only "no such session" forgets a disconnected session: a query of its state that fails
// otherwise keeps it, says so once, and asks again; the log-off comes once a query works.
TEST(SessionCleanup, AFailedQueryOfASessionsStateKeepsItAndAsksAgain) {
    FakeCleanupSystem system;
    system.computerPolicy = {{"DisconnectedSeconds", "60"}};
    system.list.sessions = {{6, kDisconnected, "erin", "LAB", true}};
    SessionCleanup cleanup(system, 0);
    cleanup.Start(0, system.list);
    // Set after Start, so the list is taken normally and only the later questions about the state
    // fail.
    system.stateError = 1722;
    ServiceTime now = 0;
    // The state is asked for at 60000, 120000 and 180000. All three queries fail, yet only the
    // first writes an entry.
    RunUntil(cleanup, now, 60000 + 2 * kRetry, false);
    EXPECT_TRUE(system.logOffs.empty());
    EXPECT_EQ(cleanup.DisconnectedCount(), 1U);
    EXPECT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventSessionStateUnknown}));
    EXPECT_EQ(system.entries.back().text,
              "The service could not tell whether the disconnected session 6 (LAB\\erin) is "
              "still disconnected: WTSQuerySessionInformationW failed with error 1722. It is not "
              "logged off meanwhile; the service asks again in 1 minute.");
    EXPECT_EQ(cleanup.TimeUntilNext(now), kRetry);
    system.stateError.reset();
    // The next query, at 240000, works and leads straight to the log-off; the time limit does not
    // start again after the failures.
    RunUntil(cleanup, now, now + kRetry, false);
    EXPECT_EQ(system.logOffs, std::vector<std::uint32_t>{6});
    // A later failure is a new run: said again.
    system.stateError = 5;
    // The session is still listed as disconnected after the accepted log-off, so it is asked about
    // again a minute later, and this new failure gets its own entry.
    RunUntil(cleanup, now, now + kRetry, false);
    EXPECT_EQ(system.Ids().back(), kEventSessionStateUnknown);
    // Gone: forgotten.
    system.stateError.reset();
    // With queries working again and the session missing from the list, the answer is "no such
    // session", the one outcome of a query that may drop it here.
    system.list.sessions.clear();
    RunUntil(cleanup, now, now + kRetry, false);
    EXPECT_EQ(cleanup.DisconnectedCount(), 0U);
}

// A typo's few seconds never log a session off after a network blip nor shut a computer
// down: a positive value below a minute counts as a minute, with a warning that names it.
TEST(SessionCleanup, SecondsBelowAMinuteAreRaisedToAMinuteWithAWarning) {
    FakeCleanupSystem system;
    // "05" has two characters because a single digit would not be accepted as a number, and
    // nothing would be raised.
    system.computerPolicy = {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "10"},
                             {"DisconnectedSeconds", "05"}};
    system.list.sessions = {{3, kActive, "alice", "LAB", true}};
    SessionCleanup cleanup(system, 0);
    cleanup.Start(0, system.list);
    // Both raised values share one warning entry, its paragraphs separated by a blank line.
    ASSERT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventServiceSettingsWarning}));
    EXPECT_NE(system.entries[0].text.find(
                  "NoUserSeconds=60 (computer policy; stored as 10, raised)\r\n"
                  "DisconnectedSeconds=60 (computer policy; stored as 5, raised)"),
              std::string::npos);
    EXPECT_EQ(system.entries[1].text,
              "The NoUserSeconds 10 (computer policy) is below the least value of 60 seconds, "
              "which keeps a typo from shutting down or restarting a computer moments after its "
              "last user left. The service uses 60 seconds.\r\n\r\n"
              "The DisconnectedSeconds 5 (computer policy) is below the least value of 60 "
              "seconds, which keeps a typo from logging off every disconnected session after a "
              "short network break. The service uses 60 seconds.");
    system.list.sessions[0].state = kDisconnected;
    cleanup.SessionChanged(kRemoteDisconnect, 3, 1000);
    ServiceTime now = 1000;
    // The raised limit applies from the disconnection at 1000: 1000 + 60000 = 61000. With the
    // stored 5 seconds the log-off would already have come at 6000.
    RunUntil(cleanup, now, 60999, true);
    EXPECT_TRUE(system.logOffs.empty());
    RunUntil(cleanup, now, 61000, true);
    EXPECT_EQ(system.logOffs, std::vector<std::uint32_t>{3});
}

// The user's policy is not part of the computer's settings, so its warning is tied to the
// disconnection and to that user's SID.
TEST(SessionCleanup, AUsersDisconnectedSecondsBelowAMinuteIsRaisedAndWarnedOfAsThatUser) {
    FakeCleanupSystem system;
    system.list.sessions = {{3, kActive, "alice", "LAB", true}};
    system.userPolicy[3] = {{"DisconnectedSeconds", "30"}};
    SessionCleanup cleanup(system, 0);
    cleanup.Start(0, system.list);
    system.list.sessions[0].state = kDisconnected;
    cleanup.SessionChanged(kRemoteDisconnect, 3, 0);
    // The warning is already there once the disconnection has been reported, before a single check
    // has run.
    ASSERT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventServiceSettingsWarning}));
    // Position 0 means that the text begins with this sentence: the computer's own settings add no
    // warning in front of it.
    EXPECT_EQ(system.entries[1].text.find("The DisconnectedSeconds 30 (user policy) is below the "
                                          "least value of 60 seconds"),
              0U);
    EXPECT_EQ(system.entries[1].sid, FakeCleanupSystem::SidOf(3));
    ServiceTime now = 0;
    RunUntil(cleanup, now, 59999, true);
    EXPECT_TRUE(system.logOffs.empty());
    RunUntil(cleanup, now, 60000, true);
    EXPECT_EQ(system.logOffs, std::vector<std::uint32_t>{3});
    // Once for the disconnection: not again before the log-off.
    EXPECT_EQ(system.Ids(), (Ids{kEventServiceSettings, kEventServiceSettingsWarning,
                                 kEventDisconnectedLogOff}));
}

}  // namespace
}  // namespace dozewarden
