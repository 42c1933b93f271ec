#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "entries/GuardTexts.h"
#include "settings/SettingsTexts.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {
namespace {

TEST(StartEntryText, IsTwoSentencesWithAnEmptyLineBetween) {
    EXPECT_EQ(StartEntryText(300),
              "Dozewarden has started.\r\n\r\n"
              "User will be logged off after 300 seconds of idle time.");
}

TEST(NormaliseEntryType, KeepsErrorWarningAndInformationOnly) {
    struct Row {
        std::int32_t given;
        std::int32_t written;
    };
    const Row rows[] = {{1, 1}, {2, 2},  {4, 4},  {0, 0}, {3, 0},
                        {8, 0}, {16, 0}, {-1, 0}, {5, 0}, {6, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(NormaliseEntryType(row.given), row.written);
    }
}

// The settings entry of the default settings, with every source named by word.
std::string DefaultSettingsEntry(std::string_view word) {
    const std::string source = " (" + std::string(word) + ")\r\n";
    std::string text =
        "Dozewarden settings in effect, each with its source (default, command line, "
        "registry, user policy or computer policy):\r\n\r\n";
    text += "TimeoutSeconds=300" + source;
    text += "WarningSeconds=60" + source;
    text += "TimeoutAction=\"logout\"" + source;
    text += "WarningMessage=\"You will be logged out when the timer expires.\"" + source;
    text += "WarningCaption=\"!!! WARNING !!!\"" + source;
    text += "HideFromTaskList=false" + source;
    text += "BodyBackColor=\"16777215\"" + source;
    text += "BodyForeColor=\"170\"" + source;
    text += "BotLineBackColor=\"170\"" + source;
    text += "BotLineForeColor=\"16777215\"" + source;
    text += "TopLineBackColor=\"11141120\"" + source;
    text += "TopLineForeColor=\"16777215\"" + source;
    text += "IgnoreWhileDisplayRequired=false" + source;
    text += "WaitForFirstInput=false" + source;
    text += "IgnoreInjectedInput=false" + source;
    text += "ExemptGroups=[]" + source;
    text += "HoldOffPrograms=[]" + source;
    text += "HoldOffLimitSeconds=0" + source;
    text.resize(text.size() - 2);  // no line break after the last line
    return text;
}

SettingsSources AllFrom(SettingSource source) {
    return {source, source, source, source, source, source, source, source, source,
            source, source, source, source, source, source, source, source, source};
}

// The lines of an entry text, split at CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) return lines;
        begin = end + 2;
    }
}

struct SourceCase {
    SettingSource source;
    std::string_view word;
    std::string_view testName;
};

void PrintTo(const SourceCase& sourceCase, std::ostream* out) { *out << sourceCase.word; }

class SettingsEntryTextBySource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SettingsEntryTextBySource, NamesTheSourceAfterEachSetting) {
    EXPECT_EQ(SettingsEntryText(Settings{}, AllFrom(GetParam().source)),
              DefaultSettingsEntry(GetParam().word));
}

std::string SourceCaseName(const ::testing::TestParamInfo<SourceCase>& param) {
    return std::string(param.param.testName);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SettingsEntryTextBySource,
    ::testing::Values(SourceCase{SettingSource::kDefault, "default", "Default"},
                      SourceCase{SettingSource::kCommandLine, "command line", "CommandLine"},
                      SourceCase{SettingSource::kRegistry, "registry", "Registry"},
                      SourceCase{SettingSource::kUserPolicy, "user policy", "UserPolicy"},
                      SourceCase{SettingSource::kComputerPolicy, "computer policy",
                                 "ComputerPolicy"}),
    SourceCaseName);

TEST(SettingsEntryText, HeadingNamesTheSessionAndTheOccasion) {
    struct Row {
        std::uint32_t sessionId;
        SettingsOccasion occasion;
        std::string heading;
        int changes = 1;
    };
    const std::string sources =
        ", each with its source (default, command line, registry, user policy or computer "
        "policy):";
    const Row rows[] = {
        {1, SettingsOccasion::kStart, "Dozewarden settings in effect in session 1" + sources},
        {0, SettingsOccasion::kStart, "Dozewarden settings in effect in session 0" + sources},
        {4294967295U, SettingsOccasion::kStart,
         "Dozewarden settings in effect in session 4294967295" + sources},
        {3, SettingsOccasion::kPolicyChanged,
         "Dozewarden settings changed while running; now in effect in session 3" + sources},
        {3, SettingsOccasion::kPolicyChanged,
         "Dozewarden settings changed while running; now in effect in session 3 after 55 "
         "changes within a minute (one entry a minute at most; the last change wins)" +
             sources,
         55},
        // A count belongs to changes only.
        {1, SettingsOccasion::kStart, "Dozewarden settings in effect in session 1" + sources, 9},
    };
    SettingsSources mixed;
    mixed.TimeoutSeconds = SettingSource::kComputerPolicy;
    mixed.TimeoutAction = SettingSource::kUserPolicy;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heading);
        const std::vector<std::string> lines =
            LinesOf(SettingsEntryText(Settings{}, mixed, row.sessionId, row.occasion, row.changes));
        EXPECT_EQ(lines[0], row.heading);
        // Below the heading, the same lines as the entry without a session.
        const std::vector<std::string> plain = LinesOf(SettingsEntryText(Settings{}, mixed));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
                  std::vector<std::string>(plain.begin() + 1, plain.end()));
    }
}

// With IgnoreWhileDisplayRequired on, a last paragraph says what holds the idle time, so
// that a reader of the entry knows a machine-wide request counts only for a lone session.
TEST(SettingsEntryText, SaysWhatHoldsTheIdleTimeOnlyWithTheDisplaySwitchOn) {
    Settings settings;
    const std::string off = SettingsEntryText(settings, SettingsSources{}, 1);
    EXPECT_EQ(off.find("IgnoreWhileDisplayRequired: "), std::string::npos);
    settings.IgnoreWhileDisplayRequired = true;
    const std::string on = SettingsEntryText(settings, SettingsSources{}, 1);
    const std::size_t paragraph = on.find("\r\n\r\nIgnoreWhileDisplayRequired: ");
    ASSERT_NE(paragraph, std::string::npos);
    EXPECT_NE(on.find("only while no other session has a logged-on user", paragraph),
              std::string::npos);
    // The settings lines before it are those of the entry without it.
    EXPECT_EQ(on.substr(0, paragraph).find("IgnoreWhileDisplayRequired=true (default)"),
              off.find("IgnoreWhileDisplayRequired=false (default)"));
}

TEST(SettingsEntryText, EachLineCarriesTheSourceOfItsOwnField) {
    struct Field {
        std::string_view name;
        SettingSource SettingsSources::*source;
    };
    const Field fields[] = {
        {"TimeoutSeconds", &SettingsSources::TimeoutSeconds},
        {"WarningSeconds", &SettingsSources::WarningSeconds},
        {"TimeoutAction", &SettingsSources::TimeoutAction},
        {"WarningMessage", &SettingsSources::WarningMessage},
        {"WarningCaption", &SettingsSources::WarningCaption},
        {"HideFromTaskList", &SettingsSources::HideFromTaskList},
        {"BodyBackColor", &SettingsSources::BodyBackColor},
        {"BodyForeColor", &SettingsSources::BodyForeColor},
        {"BotLineBackColor", &SettingsSources::BotLineBackColor},
        {"BotLineForeColor", &SettingsSources::BotLineForeColor},
        {"TopLineBackColor", &SettingsSources::TopLineBackColor},
        {"TopLineForeColor", &SettingsSources::TopLineForeColor},
        {"IgnoreWhileDisplayRequired", &SettingsSources::IgnoreWhileDisplayRequired},
        {"WaitForFirstInput", &SettingsSources::WaitForFirstInput},
        {"IgnoreInjectedInput", &SettingsSources::IgnoreInjectedInput},
        {"ExemptGroups", &SettingsSources::ExemptGroups},
        {"HoldOffPrograms", &SettingsSources::HoldOffPrograms},
        {"HoldOffLimitSeconds", &SettingsSources::HoldOffLimitSeconds},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(std::string(field.name));
        SettingsSources sources;
        sources.*field.source = SettingSource::kRegistry;
        for (const std::string& line : LinesOf(SettingsEntryText(Settings{}, sources))) {
            if (line.find('=') == std::string::npos) continue;  // heading and empty line
            const bool own = line.starts_with(std::string(field.name) + "=");
            EXPECT_TRUE(line.ends_with(own ? " (registry)" : " (default)")) << line;
        }
    }
}

TEST(SettingsEntryText, ShowsTheValuesAsTheProgramHoldsThem) {
    Settings settings;
    settings.TimeoutSeconds = -5;
    settings.WarningSeconds = 2147483647;
    settings.HideFromTaskList = true;
    settings.BodyBackColor = "&H0000FF";
    const std::vector<std::string> lines = LinesOf(SettingsEntryText(settings, SettingsSources{}));
    EXPECT_EQ(lines[2], "TimeoutSeconds=-5 (default)");
    EXPECT_EQ(lines[3], "WarningSeconds=2147483647 (default)");
    EXPECT_EQ(lines[7], "HideFromTaskList=true (default)");
    EXPECT_EQ(lines[8], "BodyBackColor=\"&H0000FF\" (default)");

    // Lists as JSON arrays of texts, so an entry with a comma or a quote stays one entry.
    settings.ExemptGroups = {"S-1-5-32-545", "LAB\\Lab \"staff\", all"};
    settings.HoldOffPrograms = {"render.exe"};
    settings.HoldOffLimitSeconds = 3600;
    const std::vector<std::string> more = LinesOf(SettingsEntryText(settings, SettingsSources{}));
    EXPECT_EQ(more[17], R"(ExemptGroups=["S-1-5-32-545", "LAB\\Lab \"staff\", all"] (default))");
    EXPECT_EQ(more[18], R"(HoldOffPrograms=["render.exe"] (default))");
    EXPECT_EQ(more[19], "HoldOffLimitSeconds=3600 (default)");
}

TEST(ExemptionAndHoldOffTexts, SayWhatHappensAndWhy) {
    EXPECT_EQ(ExemptionLines(ExemptionDecision{}), "");
    EXPECT_EQ(ExemptionLines(ExemptionDecision{"S-1-5-32-545", {}}),
              "\r\n\r\nThis session is exempt: its user is a member of \"S-1-5-32-545\" "
              "(ExemptGroups). It is never warned or acted on; the guard keeps watching, and a "
              "change of policy that ends the exemption takes effect at once.");
    EXPECT_EQ(ExemptGroupsUncheckedText(
                  {{"LAB\\Nobody", true, {}},
                   {"S-1-5-21-1", false, {"CheckTokenMembership", 5, "Access is denied."}}}),
              "2 groups of ExemptGroups cannot be checked; their members are not exempt for "
              "them:\r\n\"LAB\\\\Nobody\" names no account that Windows knows\r\n"
              "\"S-1-5-21-1\" could not be checked: CheckTokenMembership returned error 5 "
              "(Access is denied.)\r\nThis entry comes once for each new list; names that "
              "could not be checked are asked again every few minutes.");
    // However many, one entry: a screenful of names, then how many more.
    std::vector<UncheckedGroup> many;
    std::vector<std::string> pending;
    for (int i = 0; i < 2200; ++i) {
        many.push_back({"LAB\\G" + std::to_string(i), true, {}});
        pending.push_back("LAB\\G" + std::to_string(i));
    }
    for (const std::string& text :
         {ExemptGroupsUncheckedText(many), ExemptGroupsPendingText(pending, 1000)}) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_NE(text.find("\"LAB\\\\G19\""), std::string::npos);
        EXPECT_EQ(text.find("\"LAB\\\\G20\""), std::string::npos);
        EXPECT_NE(text.find("\r\n... and 2180 more."), std::string::npos);
        EXPECT_LT(text.size(), 2000U);
    }
    EXPECT_EQ(ExemptGroupsPendingText({"CONTOSO\\Lab staff"}, 1000),
              "Windows has not answered within 1 second for 1 group of ExemptGroups (a name may "
              "need the domain). Until it does, the session is guarded as if its user were in "
              "none of them:\r\n\"CONTOSO\\\\Lab staff\"\r\nThe checks go on meanwhile; an "
              "answer that makes the session exempt is followed by a settings entry (1001) "
              "that says so.");
    EXPECT_EQ(HoldOffBeganText("render.exe", 50, 20),
              "The program \"render.exe\" of HoldOffPrograms runs in this session: the idle time "
              "stands still at 50 seconds while it runs, for at most 20 seconds in this idle "
              "period (HoldOffLimitSeconds).");
    EXPECT_EQ(HoldOffBeganText("bake.exe", 5, 0),
              "The program \"bake.exe\" of HoldOffPrograms runs in this session: the idle time "
              "stands still at 5 seconds while it runs, without a limit (HoldOffLimitSeconds is "
              "0).");
    EXPECT_EQ(HoldOffEndedText(HoldOffEnd::kProgramsEnded, 12),
              "The hold of HoldOffPrograms ended after 12 seconds: no listed program runs in this "
              "session any more. The idle time goes on from where it stood.");
    EXPECT_EQ(HoldOffCappedText(20),
              "The hold of HoldOffPrograms reached its limit of 20 seconds in this idle period "
              "(HoldOffLimitSeconds): the idle time goes on, although a listed program still "
              "runs.");
}

PolicyValueFault Fault(std::string_view name, StoredFault fault, std::uint32_t type,
                       std::string text, std::optional<std::int64_t> number) {
    return {.valueName = name, .source = SettingSource::kComputerPolicy, .fault = fault,
            .type = type, .text = std::move(text), .number = number};
}

TEST(PolicyValueFaultText, NamesTheValueItsKeyWhatIsWrongAndWhatHappensInstead) {
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Policies\\Tallowmere\\Dozewarden";
    struct Row {
        PolicyValueFault fault;
        std::string text;
    };
    const Row rows[] = {
        {Fault("ExemptGroups", StoredFault::kTooLong, 0, "", std::nullopt),
         "The value ExemptGroups in " + key +
             " is longer than the 32767 characters a list may have. None of it is read: it "
             "counts as not set and exempts nobody."},
        {Fault("HoldOffPrograms", StoredFault::kWrongType, 4, "", std::nullopt),
         "The value HoldOffPrograms in " + key +
             " is a REG_DWORD, not a list (REG_MULTI_SZ). None of it is read: it counts as not "
             "set, and none of its programs holds the idle time."},
        {Fault("HoldOffLimitSeconds", StoredFault::kNone, 0, "&hFFFFFFFF", -1),
         "The value HoldOffLimitSeconds in " + key +
             " is -1, which is no limit of 0 to 2147483647 seconds: the program takes the "
             "shortest limit, 1 second, so a listed program holds the idle time for a second "
             "at most (a limit that cannot be read is never taken as no limit)."},
        {Fault("HoldOffLimitSeconds", StoredFault::kNone, 0, "soon", std::nullopt),
         "The value HoldOffLimitSeconds in " + key +
             " is \"soon\", which is no limit of 0 to 2147483647 seconds: the program takes the "
             "shortest limit, 1 second, so a listed program holds the idle time for a second "
             "at most (a limit that cannot be read is never taken as no limit)."},
        {Fault("HoldOffLimitSeconds", StoredFault::kWrongType, 3, "", std::nullopt),
         "The value HoldOffLimitSeconds in " + key +
             " is a REG_BINARY, not a number (REG_DWORD): the program takes the shortest "
             "limit, 1 second, so a listed program holds the idle time for a second at most (a "
             "limit that cannot be read is never taken as no limit)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 50));
        EXPECT_EQ(PolicyValueFaultText(key, row.fault), row.text);
    }
}

TEST(SettingsEntryText, QuotesTextsWithJsonEscapes) {
    struct Row {
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"Lock", "\"Lock\""},
        {"lock ", "\"lock \""},
        {"", "\"\""},
        {"say \"hi\" (now)", "\"say \\\"hi\\\" (now)\""},
        {"C:\\temp", "\"C:\\\\temp\""},
        {"one\r\ntwo", "\"one\\r\\ntwo\""},
        {"a\tb", "\"a\\tb\""},
        {std::string("\x01\x1F\0", 3), "\"\\u0001\\u001F\\u0000\""},
        {"\x7F \u00E9 \U0001F600", "\"\x7F \u00E9 \U0001F600\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        Settings settings;
        settings.TimeoutAction = row.text;
        const std::vector<std::string> lines =
            LinesOf(SettingsEntryText(settings, SettingsSources{}));
        EXPECT_EQ(lines[4], "TimeoutAction=" + row.shown + " (default)");
    }
}

TEST(ForeignQuitsText, SaysHowManyCameAndWithinHowLong) {
    struct Row {
        std::uint64_t count;
        std::uint64_t seconds;
        const char* says;
    };
    const Row rows[] = {
        {1, 0, "to end 1 time (WM_QUIT"},
        {2, 1, "to end 2 times within the last 1 second (WM_QUIT"},
        {3000, 60, "to end 3000 times within the last 60 seconds (WM_QUIT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        const std::string text = ForeignQuitsText(row.count, row.seconds);
        EXPECT_EQ(text.rfind("Another program told the guard to end ", 0), 0u) << text;
        EXPECT_NE(text.find(row.says), std::string::npos) << text;
        EXPECT_NE(text.find("at most once a minute"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace dozewarden
