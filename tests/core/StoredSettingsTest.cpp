#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SettingsPrinting.h"
#include "settings/CommandLine.h"
#include "settings/RegistryData.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"

namespace dozewarden {
namespace {

// Stored values by name; a name it does not hold reads as "", as a missing value does.
using Lists = std::map<std::string, std::vector<std::string>, std::less<>>;

class FakeReader final : public StoredValueReader {
public:
    explicit FakeReader(std::map<std::string, std::string, std::less<>> values)
        : values_(std::move(values)) {}

    std::string ReadValue(std::string_view valueName) override {
        namesRead.emplace_back(valueName);
        const auto found = values_.find(valueName);
        return found == values_.end() ? std::string() : found->second;
    }
    std::vector<std::string> ReadList(std::string_view valueName) override {
        namesRead.emplace_back(valueName);
        const auto found = lists.find(valueName);
        return found == lists.end() ? std::vector<std::string>() : found->second;
    }

    // Values that are there but cannot be read: too long, or of this registry type.
    StoredText ReadCheckedValue(std::string_view valueName) override {
        if (const auto found = faults.find(valueName); found != faults.end()) {
            namesRead.emplace_back(valueName);
            return {{}, found->second.first, found->second.second};
        }
        return StoredValueReader::ReadCheckedValue(valueName);
    }
    StoredList ReadCheckedList(std::string_view valueName) override {
        if (const auto found = faults.find(valueName); found != faults.end()) {
            namesRead.emplace_back(valueName);
            return {{}, found->second.first, found->second.second};
        }
        return StoredValueReader::ReadCheckedList(valueName);
    }

    Lists lists;
    std::map<std::string, std::pair<StoredFault, std::uint32_t>, std::less<>> faults;
    std::vector<std::string> namesRead;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Stored values, and how the settings differ from the defaults after applying them.
struct Row {
    std::map<std::string, std::string, std::less<>> values;
    std::function<void(Settings&)> expect;
};

std::string Describe(const Row& row) {
    std::string text = "values";
    for (const auto& [name, value] : row.values) text += " " + name + "=\"" + value + "\"";
    return text;
}

void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(Describe(row));
        Settings expected;
        row.expect(expected);
        Settings settings;
        FakeReader reader(row.values);
        ApplyStoredSettings(reader, settings);
        EXPECT_EQ(settings, expected);
    }
}

void Unchanged(Settings&) {}

TEST(ApplyStoredSettings, ReadsEachValueOnceInTheOrderOfTheNameList) {
    FakeReader reader({});
    Settings settings;
    ApplyStoredSettings(reader, settings);
    EXPECT_EQ(reader.namesRead,
              std::vector<std::string>(kStoredValueNames.begin(), kStoredValueNames.end()));
}

TEST(ApplyStoredSettings, TakesSecondsOfTwoCharactersOrMore) {
    ExpectRows({
        {{}, Unchanged},
        {{{"IDLESECONDS", "600"}}, [](Settings& s) { s.TimeoutSeconds = 600; }},
        {{{"IDLESECONDS", "&h000258"}}, [](Settings& s) { s.TimeoutSeconds = 600; }},
        {{{"IDLESECONDS", "  600  "}}, [](Settings& s) { s.TimeoutSeconds = 600; }},
        {{{"IDLESECONDS", "09"}}, [](Settings& s) { s.TimeoutSeconds = 9; }},
        {{{"IDLESECONDS", "-5"}}, [](Settings& s) { s.TimeoutSeconds = -5; }},
        {{{"IDLESECONDS", "9"}}, Unchanged},
        {{{"IDLESECONDS", " 9 "}}, Unchanged},
        {{{"IDLESECONDS", ""}}, Unchanged},
        {{{"IDLESECONDS", "abc"}}, Unchanged},
        {{{"IDLESECONDS", "2147483648"}}, Unchanged},
        {{{"IDLESECONDS", "&h"}}, Unchanged},
        {{{"IdleWarningSeconds", "30"}}, [](Settings& s) { s.WarningSeconds = 30; }},
        {{{"IdleWarningSeconds", "&h00001E"}}, [](Settings& s) { s.WarningSeconds = 30; }},
        {{{"IdleWarningSeconds", "3"}}, Unchanged},
        {{{"IdleWarningSeconds", "1e3"}}, Unchanged},
        // Names are matched exactly.
        {{{"IdleSeconds", "600"}}, Unchanged},
    });
}

TEST(ApplyStoredSettings, TakesTextsOfTwoCharactersOrMoreUnchanged) {
    ExpectRows({
        {{{"TimeOutAction", "LOCK"}}, [](Settings& s) { s.TimeoutAction = "LOCK"; }},
        {{{"TimeOutAction", "lock"}}, [](Settings& s) { s.TimeoutAction = "lock"; }},
        {{{"TimeOutAction", "hibernate"}}, [](Settings& s) { s.TimeoutAction = "hibernate"; }},
        {{{"TimeOutAction", "x"}}, Unchanged},
        {{{"TimeOutWarningCaption", "  Hey you  "}},
         [](Settings& s) { s.WarningCaption = "Hey you"; }},
        {{{"TimeOutWarningMessage", "Bye now"}}, [](Settings& s) { s.WarningMessage = "Bye now"; }},
        {{{"TimeOutWarningMessage", "\u00E9\u00E9"}},
         [](Settings& s) { s.WarningMessage = "\u00E9\u00E9"; }},
        // One character, even when it takes two bytes.
        {{{"TimeOutWarningMessage", "\u00E9"}}, Unchanged},
        {{{"TimeOutWarningCaption", "   "}}, Unchanged},
        {{{"TimeOutAction", "shutdown"}, {"TimeOutWarningMessage", "Going down"}},
         [](Settings& s) {
             s.TimeoutAction = "shutdown";
             s.WarningMessage = "Going down";
         }},
    });
}

TEST(ApplyStoredSettings, TakesColoursOfExactlySixCharacters) {
    ExpectRows({
        {{{"BodyBackColor", "ff0000"}}, [](Settings& s) { s.BodyBackColor = "&H0000FF"; }},
        {{{"BodyForeColor", "123456"}}, [](Settings& s) { s.BodyForeColor = "&H563412"; }},
        {{{"BotLineBackColor", "00ff00"}}, [](Settings& s) { s.BotLineBackColor = "&H00FF00"; }},
        {{{"BotLineForeColor", "0000ff"}}, [](Settings& s) { s.BotLineForeColor = "&HFF0000"; }},
        {{{"TopLineBackColor", " abcdef "}}, [](Settings& s) { s.TopLineBackColor = "&HEFCDAB"; }},
        {{{"TopLineForeColor", "000000"}}, [](Settings& s) { s.TopLineForeColor = "&H000000"; }},
        // Not checked for hex digits here.
        {{{"BodyBackColor", "zzzzzz"}}, [](Settings& s) { s.BodyBackColor = "&HZZZZZZ"; }},
        {{{"BodyBackColor", "ff000"}}, Unchanged},
        {{{"BodyBackColor", "ff00000"}}, Unchanged},
        {{{"BodyBackColor", "ff"}}, Unchanged},
        {{{"BodyBackColor", "16777215"}}, Unchanged},
        {{{"BodyBackColor", ""}}, Unchanged},
    });
}

TEST(ApplyStoredSettings, TakesSwitchesOfZeroOrOneAsDwordOrText) {
    const auto on = [](bool Settings::*flag) { return [flag](Settings& s) { s.*flag = true; }; };
    ExpectRows({
        {{{"IgnoreWhileDisplayRequired", "&h00000001"}}, on(&Settings::IgnoreWhileDisplayRequired)},
        {{{"WaitForFirstInput", "1"}}, on(&Settings::WaitForFirstInput)},
        {{{"IgnoreInjectedInput", " 1 "}}, on(&Settings::IgnoreInjectedInput)},
        {{{"IgnoreInjectedInput", "&h00000000"}}, Unchanged},
        // Neither 0 nor 1: not taken, so the switch stays off.
        {{{"IgnoreInjectedInput", "&h00000002"},
          {"WaitForFirstInput", "-1"},
          {"IgnoreWhileDisplayRequired", "true"}},
         Unchanged},
    });
    // A stored 0 turns off what an earlier step turned on.
    Settings settings;
    settings.WaitForFirstInput = true;
    FakeReader reader(
        std::map<std::string, std::string, std::less<>>{{"WaitForFirstInput", "&h00000000"}});
    ApplyStoredSettings(reader, settings);
    EXPECT_FALSE(settings.WaitForFirstInput);
}

TEST(ApplyStoredSettings, StoredValuesBeatTheCommandLine) {
    Settings settings;
    ApplyCommandLine("T:60 L:lock", settings);
    FakeReader reader({{"IDLESECONDS", "600"}, {"TimeOutAction", "reboot"}});
    ApplyStoredSettings(reader, settings);
    EXPECT_EQ(settings.TimeoutSeconds, 600);
    EXPECT_EQ(settings.TimeoutAction, "reboot");
    // The message stays the one the option chose.
    EXPECT_EQ(settings.WarningMessage, "Your workstation will be locked when the timer expires.");
}

TEST(ApplyStoredSettings, ValuesNotSetKeepWhatTheCommandLineChose) {
    Settings settings;
    ApplyCommandLine("T:60 I:20", settings);
    FakeReader reader({{"IDLESECONDS", "7"}, {"IdleWarningSeconds", "oops"}});
    ApplyStoredSettings(reader, settings);
    EXPECT_EQ(settings.TimeoutSeconds, 60);
    EXPECT_EQ(settings.WarningSeconds, 20);
}

// Stored values, and which fields they mark as set by the registry.
struct SourcesRow {
    std::map<std::string, std::string, std::less<>> values;
    std::function<void(SettingsSources&)> expect;
};

TEST(ApplyStoredSettings, RecordsTheFieldsItsValuesSet) {
    constexpr SettingSource kRegistry = SettingSource::kRegistry;
    const auto none = [](SettingsSources&) {};
    const SourcesRow rows[] = {
        {{}, none},
        {{{"IDLESECONDS", "600"}}, [](SettingsSources& s) { s.TimeoutSeconds = kRegistry; }},
        {{{"IdleWarningSeconds", "&h00001E"}},
         [](SettingsSources& s) { s.WarningSeconds = kRegistry; }},
        // A stored action leaves the message to where it came from.
        {{{"TimeOutAction", "LOCK"}}, [](SettingsSources& s) { s.TimeoutAction = kRegistry; }},
        {{{"TimeOutWarningCaption", "Hey you"}},
         [](SettingsSources& s) { s.WarningCaption = kRegistry; }},
        {{{"TimeOutWarningMessage", "Bye now"}},
         [](SettingsSources& s) { s.WarningMessage = kRegistry; }},
        {{{"BodyBackColor", "ff0000"}}, [](SettingsSources& s) { s.BodyBackColor = kRegistry; }},
        {{{"BodyForeColor", "ff0000"}}, [](SettingsSources& s) { s.BodyForeColor = kRegistry; }},
        {{{"BotLineBackColor", "ff0000"}},
         [](SettingsSources& s) { s.BotLineBackColor = kRegistry; }},
        {{{"BotLineForeColor", "ff0000"}},
         [](SettingsSources& s) { s.BotLineForeColor = kRegistry; }},
        {{{"TopLineBackColor", "ff0000"}},
         [](SettingsSources& s) { s.TopLineBackColor = kRegistry; }},
        {{{"TopLineForeColor", "ff0000"}},
         [](SettingsSources& s) { s.TopLineForeColor = kRegistry; }},
        {{{"IgnoreWhileDisplayRequired", "&h00000001"}},
         [](SettingsSources& s) { s.IgnoreWhileDisplayRequired = kRegistry; }},
        {{{"WaitForFirstInput", "0"}}, [](SettingsSources& s) { s.WaitForFirstInput = kRegistry; }},
        {{{"IgnoreInjectedInput", "1"}},
         [](SettingsSources& s) { s.IgnoreInjectedInput = kRegistry; }},
        // Six characters are taken, hex digits or not.
        {{{"BodyBackColor", "zzzzzz"}}, [](SettingsSources& s) { s.BodyBackColor = kRegistry; }},
        // Values that count as not set set nothing.
        {{{"IDLESECONDS", "9"},
          {"IdleWarningSeconds", "oops"},
          {"TimeOutAction", "x"},
          {"TimeOutWarningCaption", "   "},
          {"TimeOutWarningMessage", ""},
          {"BodyBackColor", "ff000"},
          {"TopLineForeColor", "ff00000"},
          {"IgnoreWhileDisplayRequired", "2"},
          {"WaitForFirstInput", "yes"},
          {"IgnoreInjectedInput", ""}},
         none},
    };
    for (const SourcesRow& row : rows) {
        SCOPED_TRACE(Describe(Row{row.values, Unchanged}));
        SettingsSources expected;
        row.expect(expected);
        Settings settings;
        SettingsSources sources;
        FakeReader reader(row.values);
        ApplyStoredSettings(reader, settings, sources);
        EXPECT_EQ(sources, expected);
        // Recording the sources changes nothing in what is applied.
        Settings withoutSources;
        FakeReader again(row.values);
        ApplyStoredSettings(again, withoutSources);
        EXPECT_EQ(settings, withoutSources);
    }
}

TEST(ApplyStoredSettings, EachFieldKeepsTheSourceOfTheLastStepThatSetIt) {
    Settings settings;
    SettingsSources sources;
    ApplyCommandLine("T:60 I:20 L:lock", settings, sources);
    FakeReader reader(
        {{"IDLESECONDS", "600"}, {"IdleWarningSeconds", "7"}, {"TimeOutAction", "reboot"}});
    ApplyStoredSettings(reader, settings, sources);

    SettingsSources expected;
    expected.TimeoutSeconds = SettingSource::kRegistry;
    expected.WarningSeconds = SettingSource::kCommandLine;  // "7" counts as not set
    expected.TimeoutAction = SettingSource::kRegistry;
    expected.WarningMessage = SettingSource::kCommandLine;
    EXPECT_EQ(sources, expected);
}

// Values of the user's key, user policy and computer policy, and what the three layers
// together make of settings that the command line "T:60 I:20 L:lock" filled.
struct LayersRow {
    std::string what;
    std::map<std::string, std::string, std::less<>> userKey;
    std::map<std::string, std::string, std::less<>> userPolicy;
    std::map<std::string, std::string, std::less<>> computerPolicy;
    std::function<void(Settings&, SettingsSources&)> expect;
};

TEST(ApplyStoredSettings, PolicyHasTheLastWordAndTheUsersKeyFillsTheRest) {
    constexpr SettingSource kUser = SettingSource::kRegistry;
    constexpr SettingSource kUserPolicy = SettingSource::kUserPolicy;
    constexpr SettingSource kComputer = SettingSource::kComputerPolicy;
    const LayersRow rows[] = {
        {"nothing stored anywhere", {}, {}, {}, [](Settings&, SettingsSources&) {}},
        {"a user cannot raise a limit that computer policy sets",
         {{"IDLESECONDS", "2147483647"}},
         {},
         {{"IDLESECONDS", "20"}},
         [](Settings& s, SettingsSources& src) {
             s.TimeoutSeconds = 20;
             src.TimeoutSeconds = kComputer;
         }},
        {"nor one that user policy sets, given as a number",
         {{"IDLESECONDS", "&h7FFFFFFF"}},
         {{"IDLESECONDS", "&h00012C"}},
         {},
         [](Settings& s, SettingsSources& src) {
             s.TimeoutSeconds = 300;
             src.TimeoutSeconds = kUserPolicy;
         }},
        {"computer policy wins over user policy",
         {},
         {{"TimeOutAction", "nothing"}, {"IdleWarningSeconds", "45"}},
         {{"TimeOutAction", "logout"}},
         [](Settings& s, SettingsSources& src) {
             s.TimeoutAction = "logout";
             src.TimeoutAction = kComputer;
             s.WarningSeconds = 45;
             src.WarningSeconds = kUserPolicy;
         }},
        {"the user's key still counts for every value no policy sets",
         {{"IDLESECONDS", "900"}, {"TimeOutWarningCaption", "Mine"}, {"BodyBackColor", "00ff00"}},
         {{"TopLineBackColor", "0000ff"}},
         {{"IdleWarningSeconds", "30"}},
         [](Settings& s, SettingsSources& src) {
             s.TimeoutSeconds = 900;
             src.TimeoutSeconds = kUser;
             s.WarningCaption = "Mine";
             src.WarningCaption = kUser;
             s.BodyBackColor = "&H00FF00";
             src.BodyBackColor = kUser;
             s.TopLineBackColor = "&HFF0000";
             src.TopLineBackColor = kUserPolicy;
             s.WarningSeconds = 30;
             src.WarningSeconds = kComputer;
         }},
        {"a policy value that counts as not set leaves the earlier layer's",
         {{"IDLESECONDS", "900"}, {"BodyBackColor", "00ff00"}},
         {{"IDLESECONDS", "abc"}},
         {{"IDLESECONDS", "9"}, {"BodyBackColor", "00ff0"}, {"TimeOutAction", " "}},
         [](Settings& s, SettingsSources& src) {
             s.TimeoutSeconds = 900;
             src.TimeoutSeconds = kUser;
             s.BodyBackColor = "&H00FF00";
             src.BodyBackColor = kUser;
         }},
        {"policy takes the stored action as it is, case and all",
         {{"TimeOutAction", "lock"}},
         {},
         {{"TimeOutAction", "  Reboot "}},
         [](Settings& s, SettingsSources& src) {
             s.TimeoutAction = "Reboot";
             src.TimeoutAction = kComputer;
         }},
    };
    for (const LayersRow& row : rows) {
        SCOPED_TRACE(row.what);
        Settings settings;
        SettingsSources sources;
        ApplyCommandLine("T:60 I:20 L:lock", settings, sources);
        Settings expected = settings;
        SettingsSources expectedSources = sources;
        row.expect(expected, expectedSources);

        FakeReader userKey(row.userKey);
        FakeReader userPolicy(row.userPolicy);
        FakeReader computerPolicy(row.computerPolicy);
        ApplyStoredSettings(StoredSettingsLayers{userKey, userPolicy, computerPolicy}, settings,
                            sources);
        EXPECT_EQ(settings, expected);
        EXPECT_EQ(sources, expectedSources);
        // Every layer is asked for every value, whatever an earlier one held; the user's
        // key never for the values only policy may set.
        std::vector<std::string> names(kStoredValueNames.begin(), kStoredValueNames.end());
        EXPECT_EQ(userKey.namesRead, names);
        names.insert(names.end(), kPolicyOnlyValueNames.begin(), kPolicyOnlyValueNames.end());
        for (const FakeReader* reader : {&userPolicy, &computerPolicy}) {
            EXPECT_EQ(reader->namesRead, names);
        }
    }
}

TEST(ApplyStoredSettings, ExemptionsAndHoldsComeFromPolicyAlone) {
    struct PolicyRow {
        const char* what;
        Lists userPolicyLists;
        std::map<std::string, std::string, std::less<>> userPolicy;
        Lists computerPolicyLists;
        std::map<std::string, std::string, std::less<>> computerPolicy;
        std::function<void(Settings&, SettingsSources&)> expect;
        // The computer policy's values that cannot be read, and the faults reported.
        std::map<std::string, std::pair<StoredFault, std::uint32_t>, std::less<>> unreadable = {};
        std::vector<PolicyValueFault> faults = {};
    };
    const std::vector<std::string> staff = {"S-1-5-32-545", "LAB\\Staff"};
    const PolicyRow rows[] = {
        {"user policy alone",
         {{"ExemptGroups", staff}},
         {{"HoldOffLimitSeconds", "&h000E10"}},
         {},
         {},
         [&](Settings& s, SettingsSources& src) {
             s.ExemptGroups = staff;
             src.ExemptGroups = SettingSource::kUserPolicy;
             s.HoldOffLimitSeconds = 3600;
             src.HoldOffLimitSeconds = SettingSource::kUserPolicy;
         }},
        {"a computer list replaces the user list whole",
         {{"HoldOffPrograms", {"render.exe", "bake.exe"}}},
         {},
         {{"HoldOffPrograms", {"encode.exe"}}},
         {{"HoldOffLimitSeconds", "20"}},
         [](Settings& s, SettingsSources& src) {
             s.HoldOffPrograms = {"encode.exe"};
             src.HoldOffPrograms = SettingSource::kComputerPolicy;
             s.HoldOffLimitSeconds = 20;
             src.HoldOffLimitSeconds = SettingSource::kComputerPolicy;
         }},
        {"an empty list and a one-character cap are not set",
         {{"ExemptGroups", staff}},
         {{"HoldOffLimitSeconds", "30"}},
         {{"ExemptGroups", {}}},
         {{"HoldOffLimitSeconds", "7"}},
         [&](Settings& s, SettingsSources& src) {
             s.ExemptGroups = staff;
             src.ExemptGroups = SettingSource::kUserPolicy;
             s.HoldOffLimitSeconds = 30;
             src.HoldOffLimitSeconds = SettingSource::kUserPolicy;
         }},
        {"a negative cap (a REG_DWORD of 0xFFFFFFFF) is the shortest cap, never no cap",
         {},
         {{"HoldOffLimitSeconds", "30"}},
         {},
         {{"HoldOffLimitSeconds", "&hFFFFFFFF"}},
         [](Settings& s, SettingsSources& src) {
             s.HoldOffLimitSeconds = 1;
             src.HoldOffLimitSeconds = SettingSource::kComputerPolicy;
         },
         {},
         {{.valueName = "HoldOffLimitSeconds", .source = SettingSource::kComputerPolicy,
           .fault = StoredFault::kNone, .type = 0, .text = "&hFFFFFFFF", .number = -1}}},
        {"a cap that is no number or of another type is the shortest cap as well",
         {},
         {{"HoldOffLimitSeconds", "abc"}},
         {},
         {},
         [](Settings& s, SettingsSources& src) {
             s.HoldOffLimitSeconds = 1;
             src.HoldOffLimitSeconds = SettingSource::kComputerPolicy;
         },
         {{"HoldOffLimitSeconds", {StoredFault::kWrongType, kRegMultiSz}}},
         {{.valueName = "HoldOffLimitSeconds", .source = SettingSource::kUserPolicy,
           .fault = StoredFault::kNone, .type = 0, .text = "abc", .number = {}},
          {.valueName = "HoldOffLimitSeconds", .source = SettingSource::kComputerPolicy,
           .fault = StoredFault::kWrongType, .type = kRegMultiSz, .text = {}, .number = {}}}},
        {"a list too long or of another type counts as not set, and is reported",
         {{"ExemptGroups", staff}, {"HoldOffPrograms", {"render.exe"}}},
         {},
         {{"ExemptGroups", {"S-1-1-0"}}, {"HoldOffPrograms", {"bake.exe"}}},
         {},
         [&](Settings& s, SettingsSources& src) {
             s.ExemptGroups = staff;
             src.ExemptGroups = SettingSource::kUserPolicy;
             s.HoldOffPrograms = {"render.exe"};
             src.HoldOffPrograms = SettingSource::kUserPolicy;
         },
         {{"ExemptGroups", {StoredFault::kTooLong, 0}},
          {"HoldOffPrograms", {StoredFault::kWrongType, kRegDword}}},
         {{.valueName = "ExemptGroups", .source = SettingSource::kComputerPolicy,
           .fault = StoredFault::kTooLong, .type = 0, .text = {}, .number = {}},
          {.valueName = "HoldOffPrograms", .source = SettingSource::kComputerPolicy,
           .fault = StoredFault::kWrongType, .type = kRegDword, .text = {}, .number = {}}}},
        {"a cap of 0 (no cap) is taken",
         {},
         {{"HoldOffLimitSeconds", "60"}},
         {},
         {{"HoldOffLimitSeconds", "&h00"}},
         [](Settings&, SettingsSources& src) {
             src.HoldOffLimitSeconds = SettingSource::kComputerPolicy;
         }},
        {"one character is not set; two that are no number are the shortest cap",
         {},
         {{"HoldOffLimitSeconds", "5"}},
         {},
         {{"HoldOffLimitSeconds", "x1"}},
         [](Settings& s, SettingsSources& src) {
             s.HoldOffLimitSeconds = 1;
             src.HoldOffLimitSeconds = SettingSource::kComputerPolicy;
         },
         {},
         {{.valueName = "HoldOffLimitSeconds", .source = SettingSource::kComputerPolicy,
           .fault = StoredFault::kNone, .type = 0, .text = "x1", .number = {}}}},
    };
    for (const PolicyRow& row : rows) {
        SCOPED_TRACE(row.what);
        Settings settings;
        SettingsSources sources;
        Settings expected;
        SettingsSources expectedSources;
        row.expect(expected, expectedSources);
        // The user's own key holds all three, and is never asked for them.
        FakeReader userKey(
            std::map<std::string, std::string, std::less<>>{{"HoldOffLimitSeconds", "99"}});
        userKey.lists = {{"ExemptGroups", {"S-1-1-0"}}, {"HoldOffPrograms", {"explorer.exe"}}};
        FakeReader userPolicy(row.userPolicy);
        userPolicy.lists = row.userPolicyLists;
        FakeReader computerPolicy(row.computerPolicy);
        computerPolicy.lists = row.computerPolicyLists;
        computerPolicy.faults = row.unreadable;
        EXPECT_EQ(ApplyStoredSettings(StoredSettingsLayers{userKey, userPolicy, computerPolicy},
                                      settings, sources),
                  row.faults);
        EXPECT_EQ(settings, expected);
        EXPECT_EQ(sources, expectedSources);
    }
}

TEST(ConvertRgbText, TurnsRrggbbIntoTheBgrLiteral) {
    struct ColourRow {
        std::string text;
        std::string converted;
    };
    const ColourRow rows[] = {
        {"ff0000", "&H0000FF"},
        {"123456", "&H563412"},
        {"  abcdef ", "&HEFCDAB"},
        {"AbCdEf", "&HEFCDAB"},
        {"zzzzzz", "&HZZZZZZ"},
        {"12345", "&H000000"},
        {"1234567", "&H000000"},
        {"", "&H000000"},
        // Six characters, one of them two bytes: moved whole, and only ASCII upper-cased.
        {"\u00E4bcdef", "&HEFCD\u00E4B"},
    };
    for (const ColourRow& row : rows) {
        SCOPED_TRACE("\"" + row.text + "\"");
        EXPECT_EQ(ConvertRgbText(row.text), row.converted);
    }
}

}  // namespace
}  // namespace dozewarden
