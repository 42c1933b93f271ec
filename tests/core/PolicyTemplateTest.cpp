#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "service/ServicePolicy.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "settings/StoredSettings.h"

// The Group Policy template must write exactly the values the program reads, where
// it reads them, and its two files must agree on every name one gives the other.
namespace dozewarden {
namespace {

using Names = std::set<std::string>;

// The file's text without its XML comments, which may mention names in passing.
std::string ReadTemplate(const char* path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    static const std::regex kComment("<!--[\\s\\S]*?-->");
    return std::regex_replace(text.str(), kComment, "");
}

// The first group of every match of pattern in text.
Names Matches(const std::string& text, const std::string& pattern) {
    Names names;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression);
         match != std::sregex_iterator(); ++match) {
        names.insert((*match)[1].str());
    }
    return names;
}

class PolicyTemplateTest : public ::testing::Test {
protected:
    const std::string admx_ = ReadTemplate(DOZEWARDEN_POLICY_ADMX);
    const std::string adml_ = ReadTemplate(DOZEWARDEN_POLICY_ADML);
};

TEST_F(PolicyTemplateTest, WritesExactlyTheValuesTheProgramReads) {
    const Names written = Matches(admx_, R"(valueName="([^"]*)\")");
    Names read(kStoredValueNames.begin(), kStoredValueNames.end());
    read.insert(kPolicyOnlyValueNames.begin(), kPolicyOnlyValueNames.end());
    read.insert(kServicePolicyValueNames.begin(), kServicePolicyValueNames.end());
    for (const std::string& name : read) {
        EXPECT_TRUE(written.contains(name)) << name << " is read but no policy writes it";
    }
    for (const std::string& name : written) {
        EXPECT_TRUE(read.contains(name)) << name << " is written but the program never reads it";
    }
}

TEST_F(PolicyTemplateTest, WritesUnderThePolicyKeyForComputersAndUsersAlike) {
    // Under Software\Policies a value goes again when its policy is Not Configured, and
    // the program reads the key under both roots; the user's own key is never written.
    EXPECT_EQ(Matches(admx_, R"(key="([^"]*)\")"), Names{std::string(kPolicySubkey)});
    EXPECT_EQ(Matches(admx_, R"(class="([^"]*)\")"), (Names{"Both", "Machine"}));
    // Only the no-user action, which the service reads from the computer policy alone.
    EXPECT_EQ(Matches(admx_, R"(<policy\s+name="([^"]*)\"\s+class="Machine")"),
              Names{"NoUserShutdown"});
    EXPECT_EQ(admx_.find("tallowmere\\dzw"), std::string::npos);
    // Every policy carries its own key and class, so none falls back to another.
    const std::size_t policies = Matches(admx_, R"(<policy\s+name="([^"]*)\")").size();
    EXPECT_EQ(policies, 13U);
    const std::regex policyStart(R"(<policy\s)");
    const auto begin = std::sregex_iterator(admx_.begin(), admx_.end(), policyStart);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(begin, std::sregex_iterator())), policies)
        << "two policies share a name";
    for (const char* attribute : {R"(<policy\s[^>]*\bclass=")", R"(<policy\s[^>]*\bkey=")",
                                  R"(<policy\s[^>]*\bexplainText=")",
                                  R"(<policy\s[^>]*\bdisplayName=")"}) {
        SCOPED_TRACE(attribute);
        const std::regex withAttribute(attribute);
        EXPECT_EQ(static_cast<std::size_t>(std::distance(
                      std::sregex_iterator(admx_.begin(), admx_.end(), withAttribute),
                      std::sregex_iterator())),
                  policies);
    }
}

// What an MDM service needs to ingest the template as it is: a namespace of its own,
// matching revisions of the two files, the language file's name and description, and
// every category and supportedOn it refers to defined in the template itself.
TEST_F(PolicyTemplateTest, CarriesWhatMdmIngestionNeeds) {
    EXPECT_EQ(Matches(admx_, R"(<target\s+prefix="([^"]*)\")"), Names{"dozewarden"});
    EXPECT_EQ(Matches(admx_, R"(<target\s[^>]*namespace="([^"]*)\")"),
              Names{"Tallowmere.Policies.Dozewarden"});
    EXPECT_EQ(Matches(admx_, R"(<using\s[^>]*namespace="([^"]*)\")"), Names{})
        << "everything the template uses is its own";
    const Names revision = Matches(admx_, R"(<policyDefinitions\s[^>]*\brevision="([^"]*)\")");
    ASSERT_EQ(revision.size(), 1U);
    EXPECT_EQ(Matches(admx_, R"(<resources\s+minRequiredRevision="([^"]*)\")"), revision);
    EXPECT_EQ(Matches(adml_, R"(<policyDefinitionResources\s[^>]*\brevision="([^"]*)\")"),
              revision);
    EXPECT_EQ(Matches(adml_, R"(<displayName>([^<]+)</displayName>)").size(), 1U);
    EXPECT_EQ(Matches(adml_, R"(<description>([^<]+)</description>)").size(), 1U);
    EXPECT_NE(adml_.find("<stringTable>"), std::string::npos);
    EXPECT_NE(adml_.find("<presentationTable>"), std::string::npos);

    const Names categories = Matches(admx_, R"(<category\s+name="([^"]*)\")");
    EXPECT_FALSE(categories.empty());
    for (const std::string& used : Matches(admx_, R"(<parentCategory\s+ref="([^"]*)\")")) {
        EXPECT_TRUE(categories.contains(used)) << "category " << used << " is not defined";
    }
    const Names supported = Matches(admx_, R"(<definition\s+name="([^"]*)\")");
    for (const std::string& used : Matches(admx_, R"(<supportedOn\s+ref="([^"]*)\")")) {
        EXPECT_TRUE(supported.contains(used)) << "supportedOn " << used << " is not defined";
    }
}

// A computer policy reaches every user of every machine it applies to: the editor takes no
// idle limit that acts a few seconds after the user stops, and no warning period longer
// than an hour (it cannot compare it with the limit). The program's own default lies within.
TEST_F(PolicyTemplateTest, NumbersHaveFloorsAgainstATypo) {
    const auto bound = [this](const std::string& element, const std::string& attribute) {
        const std::regex pattern("<decimal\\s+id=\"" + element + "\"[^>]*\\b" + attribute +
                                 "=\"([0-9]+)\"");
        std::smatch match;
        EXPECT_TRUE(std::regex_search(admx_, match, pattern)) << element << " has no " << attribute;
        return match.empty() ? -1LL : std::stoll(match[1].str());
    };
    const Settings defaults;
    EXPECT_EQ(bound("IdleSeconds", "minValue"), 60);
    EXPECT_EQ(bound("IdleSeconds", "maxValue"), 2147483647);
    EXPECT_EQ(bound("WarningSeconds", "minValue"), 0);
    EXPECT_EQ(bound("WarningSeconds", "maxValue"), 3600);
    EXPECT_GE(defaults.TimeoutSeconds, bound("IdleSeconds", "minValue"));
    EXPECT_LE(defaults.WarningSeconds, bound("WarningSeconds", "maxValue"));
    // The service's two limits have the floor the service itself keeps to.
    EXPECT_EQ(bound("NoUserSeconds", "minValue"), kLeastServiceSeconds);
    EXPECT_EQ(bound("DisconnectedSeconds", "minValue"), kLeastServiceSeconds);
    // The help text says why.
    EXPECT_NE(adml_.find("The editor does not accept less than a minute for that reason."),
              std::string::npos);
}

TEST_F(PolicyTemplateTest, OffersTheSixActionWordsAsTheProgramComparesThem) {
    const Names offered = Matches(admx_, R"(<string>([^<]*)</string>)");
    EXPECT_EQ(offered, (Names{"disconnect", "lock", "logout", "nothing", "reboot", "shutdown"}));
    for (const std::string& word : offered) {
        SCOPED_TRACE(word);
        // The option knows its words and falls back to "logout" for any other, so a
        // word that comes back unchanged is one of the program's own, in lower case.
        Settings settings;
        ApplyCommandLine("L:" + word, settings);
        EXPECT_EQ(settings.TimeoutAction, word);
    }
}

// Enabled without a text typed in, the caption and message policies must not put the
// editor's language in front of every user: their boxes may stay empty and offer no
// text, and an empty value counts as not set, so each user keeps the built-in text in
// their own display language.
TEST_F(PolicyTemplateTest, TheCaptionAndMessageBoxesLeaveTheTextToTheUsersLanguage) {
    for (const char* element : {"Caption", "Message"}) {
        SCOPED_TRACE(element);
        const std::regex text(std::string(R"re(<text\s+id=")re") + element + R"re("([^>]*)/>)re");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(admx_, match, text));
        EXPECT_EQ(match[1].str().find("required=\"true\""), std::string::npos);
        const std::regex box(std::string(R"re(<textBox\s+refId=")re") + element +
                             R"re("\s*>([\s\S]*?)</textBox>)re");
        ASSERT_TRUE(std::regex_search(adml_, match, box));
        EXPECT_EQ(match[1].str().find("<defaultValue>"), std::string::npos);
    }
    // An empty value in a policy key is no value: the layer below, or the built-in text,
    // stays, and so does its source.
    struct Reader final : StoredValueReader {
        std::map<std::string, std::string, std::less<>> values;
        std::string ReadValue(std::string_view name) override {
            const auto found = values.find(name);
            return found == values.end() ? std::string() : found->second;
        }
    };
    Reader user;
    user.values = {{"TimeOutWarningCaption", "Mine"}};
    Reader userPolicy;
    userPolicy.values = {{"TimeOutWarningCaption", ""}, {"TimeOutWarningMessage", ""}};
    Reader computerPolicy;
    computerPolicy.values = {{"TimeOutWarningCaption", ""},
                             {"TimeOutWarningMessage", ""},
                             {"IDLESECONDS", "600"}};
    Settings settings;
    SettingsSources sources;
    ApplyStoredSettings(StoredSettingsLayers{user, userPolicy, computerPolicy}, settings, sources);
    EXPECT_EQ(settings.TimeoutSeconds, 600);
    EXPECT_EQ(settings.WarningCaption, "Mine");
    EXPECT_EQ(sources.WarningCaption, SettingSource::kRegistry);
    EXPECT_EQ(settings.WarningMessage, Settings{}.WarningMessage);
    EXPECT_EQ(sources.WarningMessage, SettingSource::kDefault);
}

TEST_F(PolicyTemplateTest, EveryTextAndPresentationReferencedIsInTheLanguageFile) {
    struct Reference {
        const char* what;
        std::string referenced;  // pattern in the ADMX
        std::string defined;     // pattern in the ADML
    };
    const Reference references[] = {
        {"string", R"(\$\(string\.([^)]*)\))", R"(<string\s+id="([^"]*)\")"},
        {"presentation", R"(\$\(presentation\.([^)]*)\))", R"(<presentation\s+id="([^"]*)\")"},
        // Each element of a policy needs a control of the same id to be entered.
        {"element control", R"(<(?:decimal|text|enum|multiText)\s+id="([^"]*)\")",
         R"(refId="([^"]*)\")"},
    };
    for (const Reference& reference : references) {
        SCOPED_TRACE(reference.what);
        const Names referenced = Matches(admx_, reference.referenced);
        const Names defined = Matches(adml_, reference.defined);
        EXPECT_FALSE(referenced.empty());
        for (const std::string& id : referenced) {
            EXPECT_TRUE(defined.contains(id)) << id << " is missing from the language file";
        }
    }
}

}  // namespace
}  // namespace dozewarden
