#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entries/GuardTexts.h"
#include "idle/MonitorEntries.h"

namespace dozewarden {
namespace {

struct Entry {
    std::int32_t id = 0;
    std::int32_t type = 0;
    std::string text;
    bool operator==(const Entry&) const = default;
};

class RecordingLog final : public EventLog {
public:
    std::vector<Entry> entries;
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override {
        entries.push_back({eventId, entryType, text});
        return true;
    }
};

class FixedClock final : public Clock {
public:
    std::uint64_t NowMilliseconds() override { return 5'000; }
    std::string DateTimeText() override { return "03.01.2027 07:10:00"; }
};

TEST(MonitorEntries, EachNoteOfTheMonitorIsItsOneEntry) {
    Settings settings;
    settings.HoldOffLimitSeconds = 1800;
    const CallFailure unlisted{.call = "CreateToolhelp32Snapshot", .error = 5, .message = "denied"};
    struct Row {
        const char* what;
        std::function<void(MonitorEntries&)> note;
        Entry entry;
    };
    const Row rows[] = {
        {"the first input came", [](MonitorEntries& e) { e.CountingBegan(); },
         {kEventCountingBegan, kEntryInformation, CountingBeganText("03.01.2027 07:10:00")}},
        {"the display is kept on", [](MonitorEntries& e) { e.DisplayHoldBegan(); },
         {kEventDisplayHold, kEntryInformation, DisplayHoldText()}},
        {"a hold begins", [](MonitorEntries& e) { e.HoldOffBegan("player.exe", 290); },
         {kEventHoldOffBegan, kEntryInformation, HoldOffBeganText("player.exe", 290, 1800)}},
        {"a hold ends", [](MonitorEntries& e) { e.HoldOffEnded(HoldOffEnd::kUserBack, 75); },
         {kEventHoldOffEnded, kEntryInformation, HoldOffEndedText(HoldOffEnd::kUserBack, 75)}},
        {"the hold reaches its cap", [](MonitorEntries& e) { e.HoldOffCapped(); },
         {kEventHoldOffCapped, kEntryInformation, HoldOffCappedText(1800)}},
        {"the processes cannot be listed",
         [&](MonitorEntries& e) { e.ProcessesUnlisted(unlisted); },
         {kEventProcessesUnlisted, kEntryWarning, ProcessesUnlistedText(unlisted)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingLog log;
        FixedClock clock;
        MonitorEntries entries(settings, clock, log);
        row.note(entries);
        EXPECT_EQ(log.entries, std::vector<Entry>{row.entry});
    }
}

}  // namespace
}  // namespace dozewarden
