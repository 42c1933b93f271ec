#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SettingsPrinting.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {
namespace {

constexpr const char* kLockMessage = "Your workstation will be locked when the timer expires.";

// Arguments, and how the settings differ from the defaults after applying them.
struct Row {
    std::string arguments;
    std::function<void(Settings&)> expect;
};

void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE("arguments \"" + row.arguments + "\"");
        Settings expected;
        row.expect(expected);
        Settings settings;
        ApplyCommandLine(row.arguments, settings);
        EXPECT_EQ(settings, expected);
    }
}

void Unchanged(Settings&) {}

void Lock(Settings& s) {
    s.TimeoutAction = "lock";
    s.WarningMessage = kLockMessage;
}

TEST(ApplyCommandLine, ChoosesTheActionAndItsMessage) {
    ExpectRows({
        {"L:lock", Lock},
        {"L:LOCK", Lock},
        {"L:Lock", Lock},
        {"L:lock:", Lock},
        {"L:logout", Unchanged},
        {"L:reboot",
         [](Settings& s) {
             s.TimeoutAction = "reboot";
             s.WarningMessage = "This workstation will be rebooted when the timer expires.";
         }},
        {"L:SHUTDOWN",
         [](Settings& s) {
             s.TimeoutAction = "shutdown";
             s.WarningMessage = "This workstation will be shut down when the timer expires.";
         }},
        {"L:nothing",
         [](Settings& s) {
             s.TimeoutAction = "nothing";
             s.WarningMessage = "Timeout approaching! Do-Nothing has been configured, though.";
         }},
        // An unknown word, an empty word and a later option all bring back log-off.
        {"L:lock L:hibernate", Unchanged},
        {"L:lock L::", Unchanged},
        {"L:lock L:logout", Unchanged},
        {"L:lock L:l\u00F3ck", Unchanged},
        // Not options: the key is case-sensitive, "L:" is a single field, three fields.
        {"l:lock", Unchanged},
        {"L:", Unchanged},
        {"L:lock:x", Unchanged},
        {"L:lock L:", Lock},
    });
}

TEST(ApplyCommandLine, SetsTheIdleLimitAndWarningPeriod) {
    ExpectRows({
        {"T:600", [](Settings& s) { s.TimeoutSeconds = 600; }},
        {"I:30", [](Settings& s) { s.WarningSeconds = 30; }},
        {"T:0", [](Settings& s) { s.TimeoutSeconds = 0; }},
        {"T:-5", [](Settings& s) { s.TimeoutSeconds = -5; }},
        {"I:-1", [](Settings& s) { s.WarningSeconds = -1; }},
        {"T:2147483647", [](Settings& s) { s.TimeoutSeconds = 2147483647; }},
        {"T:-2147483648", [](Settings& s) { s.TimeoutSeconds = -2147483648LL; }},
        {"T:&H258", [](Settings& s) { s.TimeoutSeconds = 600; }},
        {"T:2.5", [](Settings& s) { s.TimeoutSeconds = 2; }},
        {"T:600 T:700", [](Settings& s) { s.TimeoutSeconds = 700; }},
        // An empty value brings back the default.
        {"T:600 T::", Unchanged},
        {"I:30 I::", Unchanged},
        // "T:" is a single field, so no option.
        {"T:600 T:", [](Settings& s) { s.TimeoutSeconds = 600; }},
        // A value that is no 32-bit number leaves the earlier one.
        {"T:600 T:abc", [](Settings& s) { s.TimeoutSeconds = 600; }},
        {"T:600 T:2147483648", [](Settings& s) { s.TimeoutSeconds = 600; }},
        {"T:600 T:1e3", [](Settings& s) { s.TimeoutSeconds = 600; }},
        {"I:10 I:-2147483649", [](Settings& s) { s.WarningSeconds = 10; }},
        {"T:abc", Unchanged},
        {"t:600", Unchanged},
        {"T600", Unchanged},
    });
}

TEST(ApplyCommandLine, HidesFromTheTaskListOnlyForTrue) {
    const auto hidden = [](Settings& s) { s.HideFromTaskList = true; };
    ExpectRows({
        {"S:true", hidden},
        {"S:TRUE", hidden},
        {"S:True", hidden},
        {"S:TRUE S:yes", Unchanged},
        {"S:yes", Unchanged},
        {"S:1", Unchanged},
        {"S:true S::", Unchanged},
        {"S:true S:", hidden},
        {"s:true", Unchanged},
    });
}

TEST(ApplyCommandLine, SplitsAtEveryBlankOnly) {
    const auto all = [](Settings& s) {
        s.TimeoutAction = "reboot";
        s.WarningMessage = "This workstation will be rebooted when the timer expires.";
        s.TimeoutSeconds = 900;
        s.WarningSeconds = 120;
        s.HideFromTaskList = true;
    };
    ExpectRows({
        {"", Unchanged},
        {" ", Unchanged},
        {"L:reboot T:900 I:120 S:true", all},
        {"  L:reboot    T:900 I:120  S:true   ", all},
        {"X:1 L:reboot junk T:900 I:120 S:true :", all},
        // A tab is no separator: "T:600\tI:30" has three fields.
        {"T:600\tI:30", Unchanged},
        {"\"T:600\"", Unchanged},
    });
}

// Arguments, and which fields they mark as set by the command line.
struct SourcesRow {
    std::string arguments;
    std::function<void(SettingsSources&)> expect;
};

TEST(ApplyCommandLine, RecordsTheFieldsItsOptionsSet) {
    constexpr SettingSource kCommandLine = SettingSource::kCommandLine;
    const auto action = [](SettingsSources& s) {
        s.TimeoutAction = kCommandLine;
        s.WarningMessage = kCommandLine;
    };
    const auto timeout = [](SettingsSources& s) { s.TimeoutSeconds = kCommandLine; };
    const auto none = [](SettingsSources&) {};
    const SourcesRow rows[] = {
        {"", none},
        // L sets the message with the action, also when an unknown word means log-off.
        {"L:lock", action},
        {"L:hibernate", action},
        {"L:logout", action},
        {"T:600", timeout},
        // Restoring the default is still the option's doing.
        {"T::", timeout},
        {"T:600 T:abc", timeout},
        // Ignored values and pieces that are no options set nothing.
        {"T:abc", none},
        {"T:2147483648", none},
        {"T:", none},
        {"l:lock", none},
        {"I:30", [](SettingsSources& s) { s.WarningSeconds = kCommandLine; }},
        {"I:1e3", none},
        // S sets the flag either way.
        {"S:yes", [](SettingsSources& s) { s.HideFromTaskList = kCommandLine; }},
        {"L:reboot T:900 I:120 S:true",
         [&](SettingsSources& s) {
             action(s);
             timeout(s);
             s.WarningSeconds = kCommandLine;
             s.HideFromTaskList = kCommandLine;
         }},
    };
    for (const SourcesRow& row : rows) {
        SCOPED_TRACE("arguments \"" + row.arguments + "\"");
        SettingsSources expected;
        row.expect(expected);
        Settings settings;
        SettingsSources sources;
        ApplyCommandLine(row.arguments, settings, sources);
        EXPECT_EQ(sources, expected);
        // Recording the sources changes nothing in what is applied.
        Settings withoutSources;
        ApplyCommandLine(row.arguments, withoutSources);
        EXPECT_EQ(settings, withoutSources);
    }
}

}  // namespace
}  // namespace dozewarden
