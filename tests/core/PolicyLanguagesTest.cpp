#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "language/WindowTexts.h"

// The template's translations: one ADML per language, in the folder Group Policy looks
// in for it, each with exactly the English file's strings and presentations, so that
// no policy shows an id instead of its text in any language.
namespace dozewarden {
namespace {

namespace fs = std::filesystem;

const fs::path kPolicyFolder = DOZEWARDEN_POLICY_DIR;

// The languages of the window, as Windows names its language folders.
const std::vector<std::string> kFolders = {
    "en-US", "de-DE", "fr-FR", "es-ES", "it-IT", "nl-NL", "pt-BR", "pt-PT", "pl-PL", "sv-SE",
    "cs-CZ", "ru-RU", "el-GR", "tr-TR", "ja-JP", "zh-CN", "ko-KR", "zh-TW", "da-DK", "nb-NO",
    "fi-FI", "uk-UA", "hu-HU", "ro-RO", "sk-SK", "hr-HR", "sr-Latn-RS", "sl-SI", "bg-BG",
    "et-EE", "lv-LV", "lt-LT", "ca-ES", "id-ID", "vi-VN", "he-IL", "ar-SA", "th-TH", "hi-IN",
};

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    static const std::regex kComment("<!--[\\s\\S]*?-->");
    return std::regex_replace(text.str(), kComment, "");
}

std::vector<std::string> All(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression);
         match != std::sregex_iterator(); ++match) {
        found.push_back((*match)[1].str());
    }
    return found;
}

std::set<std::string> StringIds(const std::string& adml) {
    const std::vector<std::string> ids = All(adml, R"re(<string\s+id="([^"]*)")re");
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "an id twice";
    return {ids.begin(), ids.end()};
}

// Each presentation's id with the kinds and refIds of its elements, in order.
std::vector<std::string> Presentations(const std::string& adml) {
    std::vector<std::string> shapes;
    const std::regex presentation(R"re(<presentation\s+id="([^"]*)"\s*>([\s\S]*?)</presentation>)re");
    const std::regex element(R"re(<(\w+)\s[^>]*refId="([^"]*)")re");
    for (auto match = std::sregex_iterator(adml.begin(), adml.end(), presentation);
         match != std::sregex_iterator(); ++match) {
        std::string shape = (*match)[1].str();
        shape.push_back(':');
        const std::string body = (*match)[2].str();
        for (auto part = std::sregex_iterator(body.begin(), body.end(), element);
             part != std::sregex_iterator(); ++part) {
            shape.push_back(' ');
            shape.append((*part)[1].str());
            shape.push_back('=');
            shape.append((*part)[2].str());
        }
        shapes.push_back(shape);
    }
    return shapes;
}

TEST(PolicyLanguages, EveryLanguageHasTheEnglishStringsAndPresentations) {
    const std::string english = Read(kPolicyFolder / "en-US" / "dozewarden.adml");
    const std::set<std::string> strings = StringIds(english);
    const std::vector<std::string> presentations = Presentations(english);
    ASSERT_FALSE(strings.empty());
    for (const std::string& folder : kFolders) {
        SCOPED_TRACE(folder);
        const fs::path path = kPolicyFolder / folder / "dozewarden.adml";
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string adml = Read(path);
        EXPECT_EQ(StringIds(adml), strings);
        EXPECT_EQ(Presentations(adml), presentations);
        EXPECT_EQ(All(adml, R"re(<string\s+id="[^"]*"\s*>\s*(</string>))re").size(), 0u)
            << "an empty string";
        // The caption's box offers no text, which would show the editor's language to all.
        const std::vector<std::string> captionBox =
            All(adml, R"re(<textBox\s+refId="Caption"\s*>((?:(?!</textBox>)[\s\S])*)</textBox>)re");
        ASSERT_EQ(captionBox.size(), 1u);
        EXPECT_EQ(captionBox.front().find("<defaultValue>"), std::string::npos);
        if (folder != "en-US") {
            // The texts are the language's own, not copies of the English ones.
            EXPECT_EQ(adml.find("This policy setting"), std::string::npos);
        }
    }
}

// Each language the warning speaks has its template in the folder of its Windows
// language, so that the administrator reads the policies in the words the users read.
TEST(PolicyLanguages, EveryLanguageOfTheWindowHasItsTemplate) {
    std::set<std::string_view> covered;
    for (const std::string& folder : kFolders) {
        const WindowLanguage& language = LanguageFor(folder);
        EXPECT_EQ(&language == &EnglishTexts(), folder == "en-US") << folder;
        covered.insert(language.tag);
    }
    for (const WindowLanguage& language : WindowLanguages()) {
        EXPECT_TRUE(covered.contains(language.tag)) << language.tag << " has no template";
    }
}

TEST(PolicyLanguages, NoOtherFolderHoldsATemplate) {
    for (const fs::directory_entry& entry : fs::directory_iterator(kPolicyFolder)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        EXPECT_NE(std::find(kFolders.begin(), kFolders.end(), name), kFolders.end())
            << name << " is no language of the list";
    }
}

}  // namespace
}  // namespace dozewarden
