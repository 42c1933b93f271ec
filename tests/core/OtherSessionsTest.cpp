#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "session/OtherSessions.h"
#include "session/SessionChangeCodes.h"
#include "session/SessionControl.h"
#include "session/SessionStates.h"

namespace dozewarden {
namespace {

constexpr std::uint32_t kOwn = 2;

SessionInfo Session(std::uint32_t id, SessionState state, std::string user, bool remote = false,
                    std::string domain = "LAB") {
    return {id, state, std::move(user), std::move(domain), remote};
}

SessionList Listed(std::vector<SessionInfo> sessions) { return {true, 0, std::move(sessions)}; }

struct Row {
    std::string what;
    SessionList list;
    MachineEnding verdict;
    std::string reason;
};

// Every state, and what each question about a session answers for it: has it a user who
// might come back (named: Windows names one), is someone at it now, and may a user be
// logged on when only its state is known (after the user's token was refused).
TEST(SessionStates, EachQuestionHasOneAnswerPerState) {
    using enum SessionState;
    struct StateRow {
        SessionState state;
        std::string_view word;
        bool inUse;        // with a user named
        bool mayBeLoggedOn;  // the state alone
    };
    const StateRow rows[] = {
        {kActive, "active", true, true},
        {kConnected, "connected", true, false},  // unnamed: the logon screen
        {kConnectQuery, "connecting", true, false},
        {kShadow, "shadowed", true, true},
        {kDisconnected, "disconnected", false, true},
        {kIdle, "idle", false, false},
        {kListen, "listening", false, false},
        {kReset, "resetting", false, false},
        {kDown, "down", false, false},
        {kInit, "initialising", false, false},
        {kUnknown, "unknown", true, true},
    };
    ASSERT_EQ(std::size(rows), kSessionStates.size()) << "a state without its row";
    for (const StateRow& row : rows) {
        SCOPED_TRACE(std::string(row.word));
        EXPECT_EQ(SessionStateWord(row.state), row.word);
        const SessionInfo named = Session(3, row.state, "alice");
        const SessionInfo unnamed = Session(3, row.state, "");
        EXPECT_TRUE(HasLoggedOnUser(named)) << "a named user may come back, whatever the state";
        EXPECT_FALSE(HasLoggedOnUser(unnamed));
        EXPECT_EQ(IsSessionInUse(named), row.inUse);
        EXPECT_FALSE(IsSessionInUse(unnamed));
        EXPECT_EQ(UserMayBeLoggedOn(SessionStateQuery::Known(row.state)), row.mayBeLoggedOn);
    }
    EXPECT_FALSE(UserMayBeLoggedOn(SessionStateQuery::Gone()));
    EXPECT_TRUE(UserMayBeLoggedOn(SessionStateQuery::Failed(1722)))
        << "a question that failed cannot say that the user has gone";
    EXPECT_EQ(SessionStateWord(static_cast<SessionState>(99)), "unknown");
}

// Whether a change says that someone came to the session, for every code and for numbers
// no Windows sends.
TEST(SessionChangeCodes, SomeoneArrivesByLogonUnlockOrConnectOnly) {
    using enum SessionChangeCode;
    const std::pair<std::uint32_t, bool> rows[] = {
        {CodeNumber(kLogon), true},           {CodeNumber(kUnlock), true},
        {CodeNumber(kConsoleConnect), true},  {CodeNumber(kRemoteConnect), true},
        {CodeNumber(kLogoff), false},         {CodeNumber(kLock), false},
        {CodeNumber(kConsoleDisconnect), false}, {CodeNumber(kRemoteDisconnect), false},
        {CodeNumber(kRemoteControl), false},  {CodeNumber(kCreate), false},
        {CodeNumber(kTerminate), false},      {0, false},
        {12, false},                          {0xFFFFFFFFU, false},
    };
    for (const auto& [code, arrived] : rows) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SomeoneArrived(code), arrived);
    }
}

TEST(OtherUserLoggedOn, AnyOtherNamedUserAttachedOrNotAndAnUnlistedMachine) {
    using enum SessionState;
    EXPECT_TRUE(OtherUserLoggedOn(kOwn, {false, 1722, {}}));
    EXPECT_FALSE(OtherUserLoggedOn(kOwn, Listed({Session(kOwn, kActive, "guest"),
                                                 Session(1, kConnected, ""),
                                                 Session(65536, kListen, "")})));
    EXPECT_TRUE(OtherUserLoggedOn(kOwn, Listed({Session(3, kDisconnected, "erin")})));
    EXPECT_TRUE(OtherUserLoggedOn(kOwn, Listed({Session(9, kDown, "stale")})));
}

TEST(DecideMachineEnding, LogsOffInsteadOnlyWhenAnotherUserIsAtASession) {
    using enum SessionState;
    const SessionInfo services = Session(0, kDisconnected, "", false, "");
    const SessionInfo own = Session(kOwn, kActive, "guest");
    const SessionInfo listener = Session(65536, kListen, "", false, "");
    const Row rows[] = {
        {"enumeration failed", {false, 5, {}}, MachineEnding::kGoAhead,
         "the sessions could not be listed (error 5), which counts as no other session in use"},
        {"enumeration returned nothing", Listed({}), MachineEnding::kGoAhead,
         "Windows listed no sessions, which counts as no other session in use"},
        {"only services, the listener and the own session", Listed({services, own, listener}),
         MachineEnding::kGoAhead, "no other session is in use"},
        {"own session disconnected and alone", Listed({Session(kOwn, kDisconnected, "guest")}),
         MachineEnding::kGoAhead, "no other session is in use"},
        {"another user active at the console", Listed({services, own, Session(3, kActive, "alice")}),
         MachineEnding::kLogOffInstead,
         "another user is working in session 3 (LAB\\alice, active, at the console)"},
        {"another user active remotely", Listed({own, Session(5, kActive, "bob", true, "")}),
         MachineEnding::kLogOffInstead, "another user is working in session 5 (bob, active, remote)"},
        {"another user connected", Listed({own, Session(4, kConnected, "carol", true)}),
         MachineEnding::kLogOffInstead,
         "another user is working in session 4 (LAB\\carol, connected, remote)"},
        {"own session switched away from, the console user active",
         Listed({Session(kOwn, kDisconnected, "guest"), Session(1, kActive, "dave")}),
         MachineEnding::kLogOffInstead,
         "another user is working in session 1 (LAB\\dave, active, at the console)"},
        {"a disconnected user elsewhere is nobody there",
         Listed({own, Session(3, kDisconnected, "erin"), Session(6, kDisconnected, "fay", true)}),
         MachineEnding::kGoAhead, "no other session is in use"},
        {"a connected logon screen has no user", Listed({own, Session(7, kConnected, "", true, "")}),
         MachineEnding::kGoAhead, "no other session is in use"},
        {"listeners, resets and failed sessions with a stale name",
         Listed({own, Session(8, kListen, "x"), Session(9, kReset, "y"), Session(10, kDown, "z"),
                 Session(11, kIdle, "w"), Session(12, kInit, "v")}),
         MachineEnding::kGoAhead, "no other session is in use"},
        {"a user in a state this program does not know may be at work",
         Listed({own, Session(13, kUnknown, "u")}), MachineEnding::kLogOffInstead,
         "another user is working in session 13 (LAB\\u, unknown, at the console)"},
        {"several in use: the first is named, the rest counted",
         Listed({Session(1, kDisconnected, "erin"), Session(3, kActive, "alice"), own,
                 Session(5, kShadow, "bob", true), Session(6, kConnectQuery, "gus", true)}),
         MachineEnding::kLogOffInstead,
         "another user is working in session 3 (LAB\\alice, active, at the console) and in 2 "
         "more sessions"},
        {"two in use", Listed({Session(3, kActive, "alice"), Session(5, kActive, "bob", true)}),
         MachineEnding::kLogOffInstead,
         "another user is working in session 3 (LAB\\alice, active, at the console) and in 1 "
         "more session"},
        {"the own id listed twice is still the own session",
         Listed({own, Session(kOwn, kActive, "guest", true)}), MachineEnding::kGoAhead,
         "no other session is in use"},
        {"the same user in another session is another session",
         Listed({own, Session(3, kActive, "guest")}), MachineEnding::kLogOffInstead,
         "another user is working in session 3 (LAB\\guest, active, at the console)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MachineEndingDecision decision = DecideMachineEnding(kOwn, row.list);
        EXPECT_EQ(decision.verdict, row.verdict);
        EXPECT_EQ(decision.reason, row.reason);
    }
}

TEST(LogOffInsteadEnding, SaysWhatWouldHaveHappenedWhyNotAndWhatHappensNow) {
    const std::string reason = "another user is working in session 3 (alice, active, remote)";
    EXPECT_EQ(LogOffInsteadEnding(kExitReboot, reason),
              ". This workstation would be rebooted, but " + reason +
                  ". The user of this session will now be LOGGED OFF instead.");
    EXPECT_EQ(LogOffInsteadEnding(kExitShutdown, reason),
              ". This workstation would be shut down, but " + reason +
                  ". The user of this session will now be LOGGED OFF instead.");
    EXPECT_EQ(LogOffInsteadEnding(kExitPowerOff, reason),
              ". This workstation would be shut down, but " + reason +
                  ". The user of this session will now be LOGGED OFF instead.");
}

}  // namespace
}  // namespace dozewarden
