#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventlog/EventLog.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "window/TimeoutAction.h"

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
    void LockComputer() override { journal_.push_back("lock computer"); }
    void ExitWindows(std::int32_t aOption) override {
        journal_.push_back("exit windows " + std::to_string(aOption));
    }
    void EndProgram() override { journal_.push_back("end program"); }

private:
    Journal& journal_;
};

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
         {"entry 1022 type 4: The computer was declared idle at time2, after 86400. "
          "This workstation is being rebooted.",
          "exit windows 2"}},
        {"shutdown",
         61,
         {"entry 1023 type 4: The computer was declared idle at time2, after 61. "
          "This workstation is being shutdown.",
          "exit windows 1"}},
        {"nothing", 300, {"end program"}},
        // Only the exact words act.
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

}  // namespace
}  // namespace dozewarden
