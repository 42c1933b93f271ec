#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/GuardTexts.h"
#include "idle/TimeoutAction.h"
#include "language/ShownTexts.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"

namespace dozewarden {
namespace {

// Every fake writes to one journal, so the order across window, log and session shows.
using Journal = std::vector<std::string>;

class JournalWindow final : public WarningWindow {
public:
    explicit JournalWindow(Journal& journal) : journal_(journal) {}
    void SetStatusText(const std::string& text) override { journal_.push_back("status: " + text); }
    void SetTimerText(const std::string& text) override { journal_.push_back("timer: " + text); }
    void Show() override { journal_.push_back("show"); }
    void Hide() override { journal_.push_back("hide"); }
    void SetFlashing(bool enabled) override { journal_.push_back(enabled ? "flash" : "no flash"); }
    void MakeTopMost() override { journal_.push_back("topmost"); }
    void MakeNotTopMost() override { journal_.push_back("not topmost"); }

private:
    Journal& journal_;
};

// Each reading of the date-time text gives a new one, to show when it was read.
class CountingClock final : public Clock {
public:
    std::uint64_t NowMilliseconds() override { return 0; }
    std::string DateTimeText() override { return "time" + std::to_string(++readings_); }

private:
    int readings_ = 0;
};

class JournalEventLog final : public EventLog {
public:
    explicit JournalEventLog(Journal& journal) : journal_(journal) {}
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override {
        journal_.push_back("entry " + std::to_string(eventId) + " type " +
                           std::to_string(entryType) + ": " + text);
        return false;  // a failed write must not stop the action
    }

private:
    Journal& journal_;
};

class JournalSession final : public SessionControl {
public:
    explicit JournalSession(Journal& journal) : journal_(journal) {}
    // The results the next calls return, first to last; success once they run out.
    std::vector<SessionResult> results;

    SessionResult LockComputer() override {
        journal_.push_back("lock computer");
        return Next();
    }
    SessionResult ExitWindows(std::int32_t aOption) override {
        journal_.push_back("exit windows " + std::to_string(aOption));
        return Next();
    }
    SessionResult DisconnectSession() override {
        journal_.push_back("disconnect session");
        return Next();
    }
    void EndProgram() override { journal_.push_back("end program"); }
    SessionList ListSessions() override {
        journal_.push_back("list sessions");
        return sessions;
    }
    std::uint32_t OwnSessionId() override { return 1; }
    SessionList sessions;  // the machine's sessions as the next listing reports them

private:
    SessionResult Next() {
        if (results.empty()) return {};
        SessionResult result = results.front();
        results.erase(results.begin());
        return result;
    }
    Journal& journal_;
};

SessionResult Failed(std::string call, std::uint32_t error, std::string message = "") {
    return {CallFailure{std::move(call), error, std::move(message)}, std::nullopt};
}

TEST(RunTimeoutAction, WritesTheEntryThenStartsTheActionTheWordNames) {
    struct Row {
        std::string word;
        std::int32_t seconds;
        Journal afterStatus;  // what follows the status text
    };
    const Row rows[] = {
        {"lock",
         300,
         {"entry 1021 type 4: The computer was declared idle at time2, after 300. "
          "The workstation will now be LOCKED.",
          "lock computer"}},
        {"logout",
         0,
         {"entry 1020 type 4: The computer was declared idle at time2, after 0. "
          "The user will now be LOGGED OFF.",
          "exit windows 0"}},
        {"reboot",
         86400,
         {"list sessions",
          "entry 1022 type 4: The computer was declared idle at time2, after 86400. "
          "This workstation is being rebooted.",
          "exit windows 2"}},
        {"shutdown",
         61,
         {"list sessions",
          "entry 1023 type 4: The computer was declared idle at time2, after 61. "
          "This workstation is being shutdown.",
          "exit windows 1"}},
        // The session goes on without its client; no other session is asked about.
        {"disconnect",
         600,
         {"entry 1024 type 4: The computer was declared idle at time2, after 600. "
          "The session will now be DISCONNECTED.",
          "disconnect session"}},
        {"nothing", 300, {"end program"}},
        // Only the exact words act.
        {"Disconnect", 300, {}},
        {"Lock", 300, {}},
        {"LOGOUT", 300, {}},
        {"lock ", 300, {}},
        {"Nothing", 300, {}},
        {"", 300, {}},
        {"hibernate", 300, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("word '" + row.word + "'");
        Journal journal;
        Settings settings;
        settings.TimeoutAction = row.word;
        JournalWindow window(journal);
        CountingClock clock;
        JournalEventLog eventLog(journal);
        JournalSession session(journal);
        TimeoutActionDispatcher dispatcher(settings, window, clock, eventLog, session);

        dispatcher.RunTimeoutAction(row.seconds);

        Journal expected{"status: Computer was declared idle at time1 after " +
                         std::to_string(row.seconds) + " seconds"};
        expected.insert(expected.end(), row.afterStatus.begin(), row.afterStatus.end());
        EXPECT_EQ(journal, expected);
    }
}


// Rigged dispatcher whose journal starts empty.
struct DispatchRig {
    Journal journal;
    Settings settings;
    JournalWindow window{journal};
    CountingClock clock;
    JournalEventLog eventLog{journal};
    JournalSession session{journal};
    TimeoutActionDispatcher dispatcher{settings, window, clock, eventLog, session};
};

TEST(RunTimeoutAction, AFailedLockOrLogOffIsReportedInAnErrorEntryAfterTheActionEntry) {
    DispatchRig rig;
    rig.settings.TimeoutAction = "lock";
    rig.session.results = {Failed("LockWorkStation", 120, "This function is not supported on this system.")};
    EXPECT_EQ(rig.dispatcher.RunTimeoutAction(3), ActionOutcome::kFailed);
    EXPECT_EQ(rig.journal,
              (Journal{"status: Computer was declared idle at time1 after 3 seconds",
                       "entry 1021 type 4: The computer was declared idle at time2, after 3. "
                       "The workstation will now be LOCKED.",
                       "lock computer",
                       "status: You will be logged out when the timer expires.\r\nWindows did "
                       "not lock the workstation. Trying again every minute.",
                       "entry 1030 type 1: The action \"lock\" failed: LockWorkStation returned "
                       "error 120 (This function is not supported on this system.). It is "
                       "tried again once a minute while the user stays away."}));

    // A log-off refused although the privilege step failed too names both.
    DispatchRig logout;
    SessionResult refused = Failed("ExitWindowsEx", 5, "Access is denied.");
    refused.privilegeFailure = CallFailure{"AdjustTokenPrivileges", 1300, ""};
    logout.session.results = {refused};
    EXPECT_EQ(logout.dispatcher.RunTimeoutAction(300), ActionOutcome::kFailed);
    EXPECT_EQ(logout.journal.back(),
              "entry 1030 type 1: The action \"logout\" failed: ExitWindowsEx returned error 5 "
              "(Access is denied.). It is tried again once a minute while the user stays away. "
              "The shutdown privilege could not be enabled: AdjustTokenPrivileges returned "
              "error 1300.");
}

TEST(RunTimeoutAction, RetriesWriteNoEntryUntilTheFailureChangesOrTheActionWorks) {
    DispatchRig rig;
    rig.settings.TimeoutAction = "reboot";
    rig.session.results = {Failed("ExitWindowsEx", 1314), Failed("ExitWindowsEx", 1314),
                           Failed("ExitWindowsEx", 21), {}};
    EXPECT_EQ(rig.dispatcher.RunTimeoutAction(300), ActionOutcome::kFailed);
    rig.journal.clear();

    EXPECT_EQ(rig.dispatcher.RetryTimeoutAction(360), ActionOutcome::kFailed);
    EXPECT_EQ(rig.journal,
              (Journal{"exit windows 2",
                       "status: You will be logged out when the timer expires.\r\nWindows did "
                       "not reboot this workstation. Trying again every minute."}));
    rig.journal.clear();
    EXPECT_EQ(rig.dispatcher.RetryTimeoutAction(420), ActionOutcome::kFailed);
    ASSERT_EQ(rig.journal.size(), 3u);
    EXPECT_EQ(rig.journal.back(),
              "entry 1030 type 1: The action \"reboot\" failed: ExitWindowsEx returned error 21. "
              "It is tried again once a minute while the user stays away.");
    rig.journal.clear();
    EXPECT_EQ(rig.dispatcher.RetryTimeoutAction(480), ActionOutcome::kDone);
    EXPECT_EQ(rig.journal,
              (Journal{"exit windows 2",
                       "entry 1031 type 4: The action \"reboot\" succeeded at attempt 4, 180 "
                       "seconds after the first attempt failed."}));

    // A new idle period reports its first failure again, whatever came before.
    rig.session.results = {Failed("ExitWindowsEx", 21)};
    rig.journal.clear();
    EXPECT_EQ(rig.dispatcher.RunTimeoutAction(300), ActionOutcome::kFailed);
    EXPECT_EQ(rig.journal.back().substr(0, 23), "entry 1030 type 1: The ");
}

TEST(RunTimeoutAction, ARefusedDisconnectIsReportedAndTriedAgain) {
    // Windows refuses to disconnect a console session without remote desktop services, for one.
    DispatchRig rig;
    rig.settings.TimeoutAction = "disconnect";
    rig.session.results = {Failed("WTSDisconnectSession", 7022), {}};
    EXPECT_EQ(rig.dispatcher.RunTimeoutAction(60), ActionOutcome::kFailed);
    EXPECT_EQ(rig.journal.back(),
              "entry 1030 type 1: The action \"disconnect\" failed: WTSDisconnectSession returned "
              "error 7022. It is tried again once a minute while the user stays away.");
    rig.journal.clear();
    // A disconnected session, like a locked one, shows nobody the warning.
    EXPECT_EQ(rig.dispatcher.RetryTimeoutAction(120), ActionOutcome::kLocked);
    EXPECT_EQ(rig.journal.front(), "disconnect session");
}

TEST(RunTimeoutAction, ARebootOrShutdownWhileAnotherUserWorksLogsOffOnlyThisSession) {
    for (const char* word : {"reboot", "shutdown"}) {
        SCOPED_TRACE(word);
        DispatchRig rig;
        rig.settings.TimeoutAction = word;
        rig.session.sessions.listed = true;
        rig.session.sessions.sessions = {
            {1, SessionState::kActive, "kiosk", "LAB", false},
            {2, SessionState::kActive, "ann", "LAB", true},
        };
        rig.session.results = {Failed("ExitWindowsEx", 5)};
        EXPECT_EQ(rig.dispatcher.RunTimeoutAction(300), ActionOutcome::kFailed);
        ASSERT_GE(rig.journal.size(), 4u);
        EXPECT_EQ(rig.journal[1], "list sessions");
        EXPECT_EQ(rig.journal[2].rfind("entry 1040 type 4: The computer was declared idle at "
                                       "time2, after 300",
                                       0),
                  0u)
            << rig.journal[2];
        EXPECT_NE(rig.journal[2].find("ann"), std::string::npos) << rig.journal[2];
        EXPECT_EQ(rig.journal[3], "exit windows 0");
        // The user reads that the log-off was refused, not the restart.
        EXPECT_EQ(rig.journal[4],
                  "status: You will be logged out when the timer expires.\r\nWindows did not "
                  "log you out. Trying again every minute.");
        // The retry logs off too, without asking again.
        rig.journal.clear();
        EXPECT_EQ(rig.dispatcher.RetryTimeoutAction(360), ActionOutcome::kDone);
        EXPECT_EQ(rig.journal.front(), "exit windows 0");
    }

    // Nobody else, or no list at all: the machine restarts as configured.
    DispatchRig alone;
    alone.settings.TimeoutAction = "reboot";
    alone.dispatcher.RunTimeoutAction(300);
    EXPECT_EQ(alone.journal.back(), "exit windows 2");
    EXPECT_EQ(alone.journal[2].substr(0, 24), "entry 1022 type 4: The c");
}

// The person at the screen reads in their language what was refused, below the message
// they were warned with, which an administrator may have written; the call, its error
// and the action word stay in the entry.
TEST(RunTimeoutAction, ARefusedActionAddsAPlainLineBelowTheMessage) {
    const struct {
        const char* language;
        SettingSource messageSource;
        const char* status;
    } rows[] = {
        {"de", SettingSource::kComputerPolicy,
         "Bitte speichern Sie Ihre Arbeit.\r\nWindows hat den Computer nicht gesperrt. Jede "
         "Minute folgt ein neuer Versuch."},
        {"de", SettingSource::kDefault,
         "Sie werden abgemeldet, wenn die Zeit abgelaufen ist.\r\nWindows hat den Computer "
         "nicht gesperrt. Jede Minute folgt ein neuer Versuch."},
        {"ja", SettingSource::kDefault,
         "時間切れになると、サインアウトされます。\r\nこのコンピューターをロックできませんでし"
         "た。1 分ごとに再試行します。"},
        {"en", SettingSource::kRegistry,
         "Bitte speichern Sie Ihre Arbeit.\r\nWindows did not lock the workstation. Trying "
         "again every minute."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        DispatchRig rig;
        rig.settings.TimeoutAction = "lock";
        SettingsSources sources;
        if (row.messageSource != SettingSource::kDefault) {
            rig.settings.WarningMessage = "Bitte speichern Sie Ihre Arbeit.";
            sources.WarningMessage = row.messageSource;
        }
        ShownTexts texts(LanguageFor(row.language));
        texts.Apply(rig.settings, sources);
        TimeoutActionDispatcher dispatcher(rig.settings, rig.window, rig.clock, rig.eventLog,
                                           rig.session, &texts);
        rig.session.results = {Failed("LockWorkStation", 120, "Call not implemented.")};
        EXPECT_EQ(dispatcher.RunTimeoutAction(300), ActionOutcome::kFailed);
        ASSERT_EQ(rig.journal.size(), 5u);
        EXPECT_EQ(rig.journal[3], std::string("status: ") + row.status);
        EXPECT_NE(rig.journal[4].find("LockWorkStation returned error 120 (Call not implemented.)"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace dozewarden
