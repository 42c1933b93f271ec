#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "entries/GuardTexts.h"
#include "entries/LanguageText.h"
#include "service/ServicePolicy.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"
#include "text/Text.h"

// The administrators' guide states facts that live in the program's own tables: the event
// ids, the stored value names and their defaults, the sources of a setting, the settings
// entry, the template's policies. Each test reads the pages and the table and says which
// page lacks or contradicts what, so that an id or a setting added to the program shows up
// here until the pages say it too.
namespace dozewarden {
namespace {

using Ids = std::set<std::int32_t>;
using Names = std::set<std::string>;

std::string ReadSource(const std::string& relativePath) {
    const std::string path = std::string(DOZEWARDEN_SOURCE_DIR) + "/" + relativePath;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The part of a page from the heading line that begins with heading up to the next
// heading of the same or a higher level; empty when there is no such heading.
std::string Section(const std::string& page, const std::string& heading) {
    const std::size_t level = heading.find_first_not_of('#');
    std::string section;
    bool inside = false;
    for (const std::string& line : Lines(page)) {
        const std::size_t hashes = line.find_first_not_of('#');
        const bool isHeading = hashes != 0 && hashes != std::string::npos && line[hashes] == ' ';
        if (inside && isHeading && hashes <= level) break;
        if (!inside && line.starts_with(heading)) inside = true;
        if (inside) section += line + "\n";
    }
    return section;
}

// The cells of each row of the first table in text (header and ruler left out).
std::vector<std::vector<std::string>> FirstTable(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    bool started = false;
    bool header = true;
    for (const std::string& line : Lines(text)) {
        const std::string trimmed = Trimmed(line);
        if (!trimmed.starts_with("|")) {
            if (started) break;
            continue;
        }
        started = true;
        if (header) {
            header = false;
            continue;
        }
        if (trimmed.find_first_not_of("|-: ") == std::string::npos) continue;
        std::vector<std::string> cells;
        std::size_t start = 1;
        for (std::size_t bar = trimmed.find('|', start); bar != std::string::npos;
             bar = trimmed.find('|', start)) {
            cells.push_back(Trimmed(std::string_view(trimmed).substr(start, bar - start)));
            start = bar + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

// Every event id a cell names: "1044", "1045, 1046", "1041-1049" or "1020 to 1023".
Ids IdsIn(const std::string& cell) {
    Ids ids;
    static const std::regex kId(R"(\b(1\d{3})\b(?:\s*(?:-|–|to)\s*(1\d{3})\b)?)");
    for (auto match = std::sregex_iterator(cell.begin(), cell.end(), kId);
         match != std::sregex_iterator(); ++match) {
        const int first = std::stoi((*match)[1].str());
        const int last = (*match)[2].matched ? std::stoi((*match)[2].str()) : first;
        for (int id = first; id <= last; ++id) ids.insert(id);
    }
    return ids;
}

// The first groups of every match.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression);
         match != std::sregex_iterator(); ++match) {
        found.push_back((*match)[1].str());
    }
    return found;
}

// The names in backticks in a cell.
Names CodeNames(const std::string& cell) {
    const std::vector<std::string> found = Matches(cell, "`([^`]+)`");
    return Names(found.begin(), found.end());
}

// The template's language folders: every folder of policy/ with a dozewarden.adml.
std::vector<std::string> LanguageFolders() {
    std::vector<std::string> languages;
    const std::filesystem::path policy = std::filesystem::path(DOZEWARDEN_SOURCE_DIR) / "policy";
    for (const auto& entry : std::filesystem::directory_iterator(policy)) {
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "dozewarden.adml")) {
            languages.push_back(entry.path().filename().string());
        }
    }
    EXPECT_FALSE(languages.empty()) << "no language folder in " << policy;
    return languages;
}

const Ids& ProgramIds() {
    static const Ids kIds(kEventIds.begin(), kEventIds.end());
    return kIds;
}

std::string ListOf(const Ids& ids) {
    std::string list;
    for (const std::int32_t id : ids) list += (list.empty() ? "" : " ") + std::to_string(id);
    return list.empty() ? "(none)" : list;
}

Ids Difference(const Ids& left, const Ids& right) {
    Ids difference;
    for (const std::int32_t id : left) {
        if (!right.contains(id)) difference.insert(id);
    }
    return difference;
}

// The level the entry table of docs/events.md gives an id: a "(Warning)" or "(Error)" in
// its row, Information otherwise.
std::map<std::int32_t, std::string> DocumentedLevels() {
    std::map<std::int32_t, std::string> levels;
    for (const auto& row : FirstTable(ReadSource("docs/events.md"))) {
        if (row.size() < 2) continue;
        std::string level = "Information";
        for (const std::string& cell : row) {
            if (cell.find("(Warning)") != std::string::npos) level = "Warning";
            if (cell.find("(Error)") != std::string::npos) level = "Error";
        }
        for (const std::int32_t id : IdsIn(row[0])) levels[id] = level;
    }
    return levels;
}

TEST(DocsFacts, EveryEventIdHasItsEntryInTheTablesAndTheMessageTable) {
    Ids documented;
    for (const auto& [id, level] : DocumentedLevels()) documented.insert(id);
    EXPECT_EQ(ListOf(Difference(ProgramIds(), documented)), "(none)")
        << "ids the program writes that the table of docs/events.md lacks";
    EXPECT_EQ(ListOf(Difference(documented, ProgramIds())), "(none)")
        << "ids in the table of docs/events.md that the program never writes";

    // The README's table may name a run of ids in one row; each run begins and ends with
    // an id of the program's.
    Ids readme;
    for (const auto& row : FirstTable(Section(ReadSource("README.md"), "## Event log"))) {
        if (row.empty()) continue;
        const Ids ids = IdsIn(row[0]);
        readme.insert(ids.begin(), ids.end());
        if (!ids.empty()) {
            EXPECT_TRUE(ProgramIds().contains(*ids.begin()) && ProgramIds().contains(*ids.rbegin()))
                << "README.md's entry table names " << row[0]
                << ", which the program does not write";
        }
    }
    EXPECT_EQ(ListOf(Difference(ProgramIds(), readme)), "(none)")
        << "ids the program writes that README.md's entry table lacks";

    const std::vector<std::string> messages =
        Matches(ReadSource("src/win32/resources/messages.mc"), R"(MessageId=(\d+))");
    Ids messageIds;
    for (const std::string& id : messages) messageIds.insert(std::stoi(id));
    EXPECT_EQ(messageIds, ProgramIds()) << "the message table and the program's ids differ";
}

// The alert table of the fleet page holds every warning and error, with the level the
// entry table gives it, and its Event Forwarding query selects exactly what it lists.
TEST(DocsFacts, AlertTableHoldsEveryWarningAndErrorAndItsQuerySelectsThem) {
    const std::string section = Section(ReadSource("docs/fleet.md"), "## What to alert on");
    ASSERT_FALSE(section.empty()) << "docs/fleet.md has no section \"## What to alert on\"";
    const std::map<std::int32_t, std::string> levels = DocumentedLevels();

    Ids alerted;
    for (const auto& row : FirstTable(section)) {
        ASSERT_GE(row.size(), 2U);
        for (const std::int32_t id : IdsIn(row[0])) {
            alerted.insert(id);
            EXPECT_TRUE(ProgramIds().contains(id))
                << "the alert table names " << id << ", which the program does not write";
            const auto level = levels.find(id);
            if (level != levels.end()) {
                EXPECT_EQ(row[1], level->second) << "the level of " << id << " in the alert table";
            }
        }
    }
    Ids mustAlert;
    for (const auto& [id, level] : levels) {
        if (level != "Information") mustAlert.insert(id);
    }
    EXPECT_EQ(ListOf(Difference(mustAlert, alerted)), "(none)")
        << "warnings and errors of docs/events.md that the alert table lacks";

    // The query takes every warning and error by its level, so that none is missed, and
    // names the information entries of the table by id.
    EXPECT_NE(section.find("Level=2"), std::string::npos) << "the query does not select errors";
    EXPECT_NE(section.find("Level=3"), std::string::npos) << "the query does not select warnings";
    Ids queried;
    for (const std::string& id : Matches(section, R"(EventID=(\d+))"))
        queried.insert(std::stoi(id));
    Ids informationAlerted;
    for (const std::int32_t id : alerted) {
        const auto level = levels.find(id);
        if (level == levels.end() || level->second == "Information") informationAlerted.insert(id);
    }
    EXPECT_EQ(ListOf(queried), ListOf(informationAlerted))
        << "the query of \"What to alert on\" must name the information entries of its table";
}

// What each stored value defaults to, as the pages write it; empty for none they name.
std::map<std::string, std::vector<std::string>> ExpectedDefaults() {
    const Settings defaults;
    // "16777215" (0x00BBGGRR) as the pages write a colour: RRGGBB.
    const auto rgb = [](const std::string& decimal) {
        const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(decimal));
        constexpr char kHex[] = "0123456789ABCDEF";
        std::string text;
        for (const std::uint32_t byte :
             {value & 0xFFU, (value >> 8) & 0xFFU, (value >> 16) & 0xFFU}) {
            text += kHex[byte >> 4];
            text += kHex[byte & 0xFU];
        }
        return text;
    };
    const auto onOff = [](bool on) { return on ? std::string("on") : std::string("off"); };
    return {
        {"IDLESECONDS", {NumberText(defaults.TimeoutSeconds)}},
        {"IdleWarningSeconds", {NumberText(defaults.WarningSeconds)}},
        {"TimeOutAction", {"`" + defaults.TimeoutAction + "`"}},
        {"TimeOutWarningCaption", {"\"" + defaults.WarningCaption + "\""}},
        {"BodyBackColor", {rgb(defaults.BodyBackColor)}},
        {"BodyForeColor", {rgb(defaults.BodyForeColor)}},
        {"BotLineBackColor", {rgb(defaults.BotLineBackColor)}},
        {"BotLineForeColor", {rgb(defaults.BotLineForeColor)}},
        {"TopLineBackColor", {rgb(defaults.TopLineBackColor)}},
        {"TopLineForeColor", {rgb(defaults.TopLineForeColor)}},
        {"IgnoreWhileDisplayRequired", {onOff(defaults.IgnoreWhileDisplayRequired)}},
        {"WaitForFirstInput", {onOff(defaults.WaitForFirstInput)}},
        {"IgnoreInjectedInput", {onOff(defaults.IgnoreInjectedInput)}},
        {"HoldOffLimitSeconds", {NumberText(defaults.HoldOffLimitSeconds)}},
        // The service's: off unless a policy sets it. The boxes of its numbers open with a
        // suggested time instead of the default 0, with which enabling would do nothing.
        {"NoUserAction", {"`" + std::string(NoUserActionWord(MachinePolicy{}.noUserAction)) + "`"}},
    };
}

// Checks a table that names stored values in column nameColumn and their defaults in
// defaultColumn: together the rows name every value the program reads (with the values
// only policy sets, for a table of the policy settings) and no other, and each default
// cell says the program's default.
void ExpectStoredValueTable(const std::string& page, const std::string& heading,
                            std::size_t nameColumn, std::size_t defaultColumn,
                            bool withPolicyOnly) {
    SCOPED_TRACE(page + ", " + heading);
    const std::string section = Section(ReadSource(page), heading);
    ASSERT_FALSE(section.empty()) << "no section " << heading;
    const auto defaults = ExpectedDefaults();
    Names listed;
    for (const auto& row : FirstTable(section)) {
        ASSERT_GT(row.size(), std::max(nameColumn, defaultColumn));
        for (const std::string& name : CodeNames(row[nameColumn])) {
            listed.insert(name);
            const auto expected = defaults.find(name);
            if (expected == defaults.end() || row.size() <= defaultColumn) continue;
            for (const std::string& text : expected->second) {
                EXPECT_NE(row[defaultColumn].find(text), std::string::npos)
                    << name << ": the default " << row[defaultColumn] << " is not " << text;
            }
        }
    }
    Names read(kStoredValueNames.begin(), kStoredValueNames.end());
    if (withPolicyOnly) read.insert(kPolicyOnlyValueNames.begin(), kPolicyOnlyValueNames.end());
    if (withPolicyOnly) read.insert(kServicePolicyValueNames.begin(), kServicePolicyValueNames.end());
    for (const std::string& name : read) {
        EXPECT_TRUE(listed.contains(name)) << name << " is read by the program but not listed";
    }
    for (const std::string& name : listed) {
        EXPECT_TRUE(read.contains(name)) << name << " is listed but the program never reads it";
    }
}

TEST(DocsFacts, StoredValuesAreListedWithTheProgramsDefaults) {
    ExpectStoredValueTable("README.md", "## Registry settings", 0, 3, false);
    ExpectStoredValueTable("docs/policy.md", "## The settings", 1, 3, true);
}

// The template's input boxes open with the program's defaults, in every language.
TEST(DocsFacts, TemplateBoxesOpenWithTheProgramsDefaults) {
    const std::string admx = ReadSource("policy/dozewarden.admx");
    std::map<std::string, std::string> valueOfElement;
    static const std::regex kElement(
        R"re(<(?:decimal|text|enum)\s+id="([^"]+)"\s+valueName="([^"]+)")re");
    for (auto match = std::sregex_iterator(admx.begin(), admx.end(), kElement);
         match != std::sregex_iterator(); ++match) {
        valueOfElement[(*match)[1].str()] = (*match)[2].str();
    }
    const auto defaults = ExpectedDefaults();
    for (const std::string& language : LanguageFolders()) {
        SCOPED_TRACE(language);
        const std::string adml = ReadSource("policy/" + language + "/dozewarden.adml");
        static const std::regex kDecimalBox(
            R"re(<decimalTextBox\s+refId="([^"]+)"\s+defaultValue="([^"]+)")re");
        static const std::regex kTextBox(
            R"re(<textBox\s+refId="([^"]+)">(?:(?!</textBox>)[\s\S])*?<defaultValue>([^<]*)</defaultValue>)re");
        for (const std::regex* box : {&kDecimalBox, &kTextBox}) {
            for (auto match = std::sregex_iterator(adml.begin(), adml.end(), *box);
                 match != std::sregex_iterator(); ++match) {
                const std::string value = valueOfElement[(*match)[1].str()];
                const auto expected = defaults.find(value);
                if (expected == defaults.end()) continue;
                std::string shown = (*match)[2].str();
                if (value == "TimeOutWarningCaption") shown = "\"" + shown + "\"";
                EXPECT_EQ(shown, expected->second.front()) << "the box of " << value;
            }
        }
    }
}

// Wherever a page lists where a setting can come from, it names every source the
// settings entry uses, in the entry's order.
TEST(DocsFacts, EveryListOfSourcesNamesThemAll) {
    std::vector<std::string> sources;
    for (const SettingSource source :
         {SettingSource::kDefault, SettingSource::kCommandLine, SettingSource::kRegistry,
          SettingSource::kUserPolicy, SettingSource::kComputerPolicy}) {
        sources.emplace_back(SourceName(source));
    }
    std::vector<std::string> pages = {"README.md", "policy/en-US/dozewarden.adml"};
    for (const std::string& page :
         Matches(ReadSource("docs/README.md"), R"(\]\(([a-z-]+\.md)\))")) {
        pages.push_back("docs/" + page);
    }
    static const std::regex kList(R"(`?default`?, `?command line`?[^.]*)");
    static const std::regex kWhiteSpace(R"(\s+)");
    for (const std::string& page : pages) {
        // A list may wrap anywhere: its words are compared with single blanks between.
        const std::string text = std::regex_replace(ReadSource(page), kWhiteSpace, " ");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), kList);
             match != std::sregex_iterator(); ++match) {
            const std::string list = match->str();
            std::size_t at = 0;
            for (const std::string& source : sources) {
                const std::size_t found = list.find(source, at);
                EXPECT_NE(found, std::string::npos)
                    << page << ": \"" << list << "\" lacks \"" << source << "\" (in this order)";
                if (found != std::string::npos) at = found + source.size();
            }
        }
    }
}

// The example of the settings entry is what the program writes in the case it describes.
TEST(DocsFacts, SettingsEntryExampleIsWhatTheProgramWrites) {
    const std::string section =
        Section(ReadSource("docs/events.md"), "## 1001: settings in effect");
    const std::string lead =
        "An example, for `dozewarden.exe L:lock` in session 1 with a stored\n`IDLESECONDS` of 600:";
    const std::size_t start = section.find(lead);
    ASSERT_NE(start, std::string::npos) << "the example's lead-in changed: " << lead;

    std::string shown;
    bool inBlock = false;
    for (const std::string& line : Lines(section.substr(start + lead.size()))) {
        if (line.starts_with("    ")) {
            inBlock = true;
            shown += (shown.empty() ? "" : "\r\n") + line.substr(4);
        } else if (line.empty()) {
            if (inBlock) shown += "\r\n";
        } else if (inBlock) {
            break;
        }
    }
    while (shown.ends_with("\r\n")) shown.resize(shown.size() - 2);

    Settings settings;
    SettingsSources sources;
    ApplyCommandLine("L:lock", settings, sources);
    settings.TimeoutSeconds = 600;
    sources.TimeoutSeconds = SettingSource::kRegistry;
    // The example's user reads English.
    // The guard ends it with the build's paragraph.
    EXPECT_EQ(shown, SettingsEntryText(settings, sources, 1, SettingsOccasion::kStart, 1,
                                       LanguageLineText(EnglishTexts(), "en-US")) +
                         BuildParagraphText("1.1.230 (commit 5f7b3541f1)"));
}

// The Intune page gives, for every policy of the template, its OMA-URI in each scope its
// class allows and a payload with an entry for each of its elements.
TEST(DocsFacts, IntunePageHasEveryPolicysOmaUriAndPayload) {
    const std::string admx = ReadSource("policy/dozewarden.admx");
    const std::string page = ReadSource("docs/intune.md");
    const std::vector<std::string> apps = Matches(
        page, R"(\./Device/Vendor/MSFT/Policy/ConfigOperations/ADMXInstall/([^/\s`]+)/Policy/)");
    ASSERT_FALSE(apps.empty()) << "docs/intune.md gives no ADMXInstall OMA-URI";

    std::map<std::string, std::string> parentOf;
    static const std::regex kCategory(
        R"re(<category\s+name="([^"]+)"[^>]*?(?:/>|>\s*<parentCategory\s+ref="([^"]+)"))re");
    for (auto match = std::sregex_iterator(admx.begin(), admx.end(), kCategory);
         match != std::sregex_iterator(); ++match) {
        parentOf[(*match)[1].str()] = (*match)[2].matched ? (*match)[2].str() : "";
    }

    static const std::regex kPolicy(R"(<policy\s[\s\S]*?</policy>)");
    int policies = 0;
    for (auto match = std::sregex_iterator(admx.begin(), admx.end(), kPolicy);
         match != std::sregex_iterator(); ++match) {
        ++policies;
        const std::string policy = match->str();
        const std::string name = Matches(policy, R"(<policy\s+name="([^"]+)\")").at(0);
        const std::string policyClass = Matches(policy, R"(\bclass="([^"]+)\")").at(0);
        std::string category = Matches(policy, R"(<parentCategory\s+ref="([^"]+)\")").at(0);
        std::string path;
        for (std::string at = category; !at.empty(); at = parentOf[at]) {
            path = at + (path.empty() ? "" : "~" + path);
        }
        SCOPED_TRACE(name);
        std::vector<std::string> scopes;
        if (policyClass != "User") scopes.push_back("Device");
        if (policyClass != "Machine") scopes.push_back("User");
        const std::string uriEnd =
            "/Vendor/MSFT/Policy/Config/" + apps.front() + "~Policy~" + path + "/" + name + "`";
        // The row (or line) that gives the policy's first OMA-URI holds the rest.
        std::string row;
        for (const std::string& line : Lines(page)) {
            if (line.find("./" + scopes.front() + uriEnd) != std::string::npos) {
                row = line;
                break;
            }
        }
        ASSERT_FALSE(row.empty()) << "no line gives ./" << scopes.front() << uriEnd;
        for (const std::string& scope : scopes) {
            EXPECT_NE(row.find("./" + scope + uriEnd), std::string::npos)
                << "the row lacks ./" << scope << uriEnd;
        }
        EXPECT_NE(row.find("<enabled/>"), std::string::npos) << "the row has no payload";
        for (const std::string& element :
             Matches(policy, R"(<(?:decimal|text|enum|boolean|list|multiText)\s+id="([^"]+)\")")) {
            EXPECT_NE(row.find("<data id=\"" + element + "\""), std::string::npos)
                << "the payload lacks the element " << element;
        }
    }
    EXPECT_GT(policies, 0);
}

// The upgrade code, which administrators' detection rules rely on, is the package's own.
TEST(DocsFacts, PagesGiveThePackagesUpgradeCode) {
    const std::vector<std::string> codes =
        Matches(ReadSource("installer/Msi.cmake"), R"(set\(upgrade_code ([0-9A-F-]+)\))");
    ASSERT_EQ(codes.size(), 1U) << "installer/Msi.cmake sets no upgrade_code";
    for (const char* page : {"docs/installing.md", "docs/intune.md"}) {
        const std::string text = ReadSource(page);
        EXPECT_NE(text.find("{" + codes.front() + "}"), std::string::npos)
            << page << " does not give the upgrade code {" << codes.front() << "}";
        for (const std::string& other :
             Matches(text, R"(upgrade code[^{]{0,40}\{([0-9A-F-]{36})\})")) {
            EXPECT_EQ(other, codes.front()) << page << " gives another upgrade code";
        }
    }
}

}  // namespace
}  // namespace dozewarden
