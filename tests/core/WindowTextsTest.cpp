#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "eventlog/EventLog.h"
#include "eventlog/LanguageText.h"
#include "language/ShownTexts.h"
#include "window/LineFit.h"
#include "language/TextScript.h"
#include "language/WindowTexts.h"
#include "session/ActionTable.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "settings/Text.h"

namespace dozewarden {
namespace {

// The place-holders of a text, in order.
std::vector<std::string> PlaceHolders(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
    }
    return names;
}

TEST(WindowTexts, EveryLanguageHasEveryTextWithTheSamePlaceHoldersOnce) {
    const WindowLanguage& english = EnglishTexts();
    std::set<std::string_view> tags;
    for (const WindowLanguage& language : WindowLanguages()) {
        SCOPED_TRACE(language.tag);
        EXPECT_TRUE(tags.insert(language.tag).second) << "tag twice";
        EXPECT_FALSE(language.name.empty());
        for (std::size_t i = 0; i < kTextCount; ++i) {
            SCOPED_TRACE(testing::Message() << "text " << i << ": " << language.texts[i]);
            EXPECT_FALSE(language.texts[i].empty());
            EXPECT_EQ(Utf8ToUtf16(language.texts[i]).find(u'\uFFFD'), std::u16string::npos);
            std::vector<std::string> names = PlaceHolders(language.texts[i]);
            std::vector<std::string> englishNames = PlaceHolders(english.texts[i]);
            EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
            std::sort(names.begin(), names.end());
            std::sort(englishNames.begin(), englishNames.end());
            EXPECT_EQ(names, englishNames);
            // Blanks at the ends would shift a centred line.
            EXPECT_EQ(Trim(language.texts[i]), language.texts[i]);
        }
    }
}

TEST(WindowTexts, EnglishIsTheProgramsOwnWording) {
    const ShownTexts english;
    EXPECT_EQ(EnglishTexts().Text(TextId::kCaption), Settings{}.WarningCaption);
    for (const ActionDefinition& action : kActions) {
        SCOPED_TRACE(action.word);
        ASSERT_NE(MessageTextFor(action.word), TextId::kCount) << "an action without its text";
        EXPECT_EQ(EnglishTexts().Text(MessageTextFor(action.word)), action.warningMessage);
    }
    EXPECT_EQ(english.SecondsRemaining(60, "PC-7"), "60 seconds remaining on PC-7");
    EXPECT_EQ(english.IdleSeconds(12), "12 second(s) have passed on idle");
    EXPECT_EQ(english.UserActive(), "User pressed a key or moved the mouse");
    EXPECT_EQ(english.IdleEnded("24/12/2026 10:00:00"),
              "Computer stopped being IDLE at 24/12/2026 10:00:00");
    EXPECT_EQ(english.DeclaredIdle("24/12/2026 10:00:00", 300),
              "Computer was declared idle at 24/12/2026 10:00:00 after 300 seconds");
    EXPECT_EQ(english.LoadText(300), "Logoff after idle 300 seconds.");
    EXPECT_EQ(english.ActionFailed("lock", {"LockWorkStation", 5, "Access is denied."}),
              "The action lock failed: LockWorkStation returned error 5. Trying again every "
              "minute.");
}

TEST(WindowTexts, TheOtherLanguagesAreTranslated) {
    for (const WindowLanguage& language : WindowLanguages()) {
        if (&language == &EnglishTexts()) continue;
        SCOPED_TRACE(language.tag);
        for (const TextId id : {TextId::kMessageLock, TextId::kMessageLogout,
                                TextId::kSecondsRemaining, TextId::kUserActive}) {
            EXPECT_NE(language.Text(id), EnglishTexts().Text(id));
        }
    }
}

struct ChoiceCase {
    std::string_view displayLanguage;
    std::string_view tag;
};

void PrintTo(const ChoiceCase& row, std::ostream* out) { *out << '"' << row.displayLanguage << '"'; }

class LanguageChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoice, FallsBackFromTheRegionToTheLanguageToEnglish) {
    EXPECT_EQ(LanguageFor(GetParam().displayLanguage).tag, GetParam().tag);
}

INSTANTIATE_TEST_SUITE_P(
    WindowTexts, LanguageChoice,
    testing::Values(ChoiceCase{"de-DE", "de"}, ChoiceCase{"de-AT", "de"}, ChoiceCase{"de", "de"},
                    ChoiceCase{"DE_ch", "de"}, ChoiceCase{"de_DE.UTF-8", "de"},
                    ChoiceCase{"fr-CA", "fr"}, ChoiceCase{"es-MX", "es"},
                    ChoiceCase{"sr-Latn-RS", "en"}, ChoiceCase{"pt-BR", "pt-BR"},
                    ChoiceCase{"pt-PT", "pt-PT"}, ChoiceCase{"pt", "pt-BR"},
                    ChoiceCase{"pt-AO", "pt-PT"}, ChoiceCase{"zh-CN", "zh-CN"},
                    ChoiceCase{"zh-SG", "zh-CN"}, ChoiceCase{"zh-Hans-HK", "zh-CN"},
                    ChoiceCase{"zh", "zh-CN"}, ChoiceCase{"zh-TW", "en"},
                    ChoiceCase{"zh-HK", "en"}, ChoiceCase{"zh-Hant", "en"},
                    ChoiceCase{"ja-JP", "ja"}, ChoiceCase{"ko-KR", "ko"},
                    ChoiceCase{"ru-RU", "ru"}, ChoiceCase{"el-GR", "el"},
                    ChoiceCase{"en-GB", "en"}, ChoiceCase{"ar-SA", "en"}, ChoiceCase{"", "en"},
                    ChoiceCase{"-", "en"}, ChoiceCase{"C", "en"}, ChoiceCase{"x-\xff", "en"}));

TEST(WindowTexts, FillTextReplacesEachPlaceHolderOnce) {
    EXPECT_EQ(FillText("{a} and {b}", {{"a", "1"}, {"b", "2"}}), "1 and 2");
    // A value is not read again: a computer name with braces stays as it is.
    EXPECT_EQ(FillText("on {computer}", {{"computer", "{computer}{x"}}), "on {computer}{x");
    EXPECT_EQ(FillText("{unknown} {a", {{"a", "1"}}), "{unknown} {a");
    EXPECT_EQ(FillText("", {}), "");
    EXPECT_EQ(FillText("}{a}", {{"a", "x"}}), "}x");
}

struct SourceCase {
    std::string_view name;
    std::string_view arguments;  // the command line
    SettingSource captionSource;
    SettingSource messageSource;
    bool translated;
};

class ShownCaptionAndMessage : public testing::TestWithParam<SourceCase> {};

TEST_P(ShownCaptionAndMessage, AreTranslatedOnlyWhileTheyHoldTheirBuiltInValues) {
    Settings settings;
    SettingsSources sources;
    ApplyCommandLine(GetParam().arguments, settings, sources);
    if (GetParam().captionSource != SettingSource::kDefault) {
        settings.WarningCaption = "Bitte speichern!";
        sources.WarningCaption = GetParam().captionSource;
    }
    if (GetParam().messageSource != SettingSource::kCommandLine &&
        GetParam().messageSource != SettingSource::kDefault) {
        // A configured text, even one that reads like a built-in one, is shown as it is.
        settings.WarningMessage = "You will be logged out when the timer expires.";
        sources.WarningMessage = GetParam().messageSource;
    }
    ShownTexts german(LanguageFor("de-DE"));
    german.Apply(settings, sources);
    const bool captionTranslated = GetParam().captionSource == SettingSource::kDefault;
    EXPECT_EQ(german.Caption(),
              captionTranslated ? "!!! ACHTUNG !!!" : "Bitte speichern!");
    if (GetParam().translated) {
        const ActionDefinition* action = FindAction(settings.TimeoutAction);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(german.Message(),
                  LanguageFor("de").Text(MessageTextFor(action->word)));
    } else {
        EXPECT_EQ(german.Message(), settings.WarningMessage);
    }
    // English shows the settings' own texts, whatever their source.
    ShownTexts english;
    english.Apply(settings, sources);
    EXPECT_EQ(english.Caption(), settings.WarningCaption);
    EXPECT_EQ(english.Message(), settings.WarningMessage);
}

INSTANTIATE_TEST_SUITE_P(
    WindowTexts, ShownCaptionAndMessage,
    testing::Values(
        SourceCase{"Defaults", "", SettingSource::kDefault, SettingSource::kDefault, true},
        SourceCase{"ActionOption", "L:lock", SettingSource::kDefault, SettingSource::kCommandLine,
                   true},
        SourceCase{"UnknownAction", "L:sleep", SettingSource::kDefault,
                   SettingSource::kCommandLine, true},
        SourceCase{"NothingOption", "L:NOTHING", SettingSource::kRegistry,
                   SettingSource::kCommandLine, true},
        SourceCase{"RegistryMessage", "L:reboot", SettingSource::kDefault,
                   SettingSource::kRegistry, false},
        SourceCase{"UserPolicy", "", SettingSource::kUserPolicy, SettingSource::kUserPolicy,
                   false},
        SourceCase{"ComputerPolicy", "L:shutdown", SettingSource::kComputerPolicy,
                   SettingSource::kComputerPolicy, false}),
    [](const testing::TestParamInfo<SourceCase>& row) { return std::string(row.param.name); });

TEST(WindowTexts, AStoredActionKeepsTheMessageOfTheActionOption) {
    // L:lock chose the message; a stored action changes the action only.
    Settings settings;
    SettingsSources sources;
    ApplyCommandLine("L:lock", settings, sources);
    settings.TimeoutAction = "reboot";
    sources.TimeoutAction = SettingSource::kRegistry;
    ShownTexts french(LanguageFor("fr"));
    french.Apply(settings, sources);
    EXPECT_EQ(french.Message(), LanguageFor("fr").Text(TextId::kMessageLock));
}

TEST(WindowTexts, ThePlaceHoldersAreFilledInEveryLanguage) {
    for (const WindowLanguage& language : WindowLanguages()) {
        SCOPED_TRACE(language.tag);
        const ShownTexts texts(language);
        for (const std::string& text :
             {texts.SecondsRemaining(-5, "PC-7"), texts.IdleSeconds(7), texts.IdleEnded("DT"),
              texts.DeclaredIdle("DT", 7), texts.LoadText(-5),
              texts.ActionFailed("lock", {"LockWorkStation", 5, ""})}) {
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
        }
        EXPECT_NE(texts.SecondsRemaining(-5, "PC-7").find("-5"), std::string::npos);
        EXPECT_NE(texts.SecondsRemaining(-5, "PC-7").find("PC-7"), std::string::npos);
        EXPECT_NE(texts.ActionFailed("lock", {"LockWorkStation", 5, ""}).find("LockWorkStation"),
                  std::string::npos);
    }
}

struct ScriptCase {
    std::string_view text;
    bool western;
    bool rightToLeft;
};

void PrintTo(const ScriptCase& row, std::ostream* out) { *out << '"' << row.text << '"'; }

class TextScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(TextScripts, TellTheFontAndTheDirection) {
    EXPECT_EQ(IsWesternText(GetParam().text), GetParam().western) << GetParam().text;
    EXPECT_EQ(IsRightToLeftText(GetParam().text), GetParam().rightToLeft) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    WindowTexts, TextScripts,
    testing::Values(ScriptCase{"!!! WARNING !!!", true, false},
                    ScriptCase{"Zażółć gęślą jaźń – Ærø “ß” €", true, false},
                    ScriptCase{"", true, false}, ScriptCase{"ΠΡΟΣΟΧΗ", false, false},
                    ScriptCase{"Внимание", false, false}, ScriptCase{"警告", false, false},
                    ScriptCase{"PC-7 警告", false, false},
                    ScriptCase{"תשומת לב", false, true},
                    ScriptCase{"60 ثانية متبقية على PC-7", false, true},
                    ScriptCase{"PC-7: ثانية", false, false},
                    ScriptCase{"«!» 60 שניות", false, true}));

TEST(WindowTexts, ScriptOfATextChoosesItsFonts) {
    const struct {
        std::string_view text;
        Script script;
    } cases[] = {
        {"Zażółć – “ß” €", Script::kWestern}, {"ΠΡΟΣΟΧΗ PC-7", Script::kGreek},
        {"PC-7: Внимание", Script::kCyrillic}, {"תשומת לב", Script::kHebrew},
        {"ثانية", Script::kArabic},            {"計算機", Script::kChinese},
        {"警告 あと", Script::kJapanese},       {"警告 경고", Script::kKorean},
        {"ภาษาไทย", Script::kThai},            {"ሰላም", Script::kOther},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ScriptOf(row.text), row.script) << row.text;
    }
    EXPECT_EQ(FontsFor(Script::kChinese).charSet, 134);
    EXPECT_EQ(FontsFor(Script::kJapanese).faces.front(), "Yu Gothic UI");
    for (const WindowLanguage& language : WindowLanguages()) {
        for (const std::string_view text : language.texts) {
            EXPECT_FALSE(FontsFor(ScriptOf(text)).faces.empty()) << text;
        }
    }
}

TEST(LineFit, TakesTheLargestHeightThatFits) {
    const auto fitsUpTo = [](int limit) { return [limit](int height) { return height <= limit; }; };
    EXPECT_EQ(FittingFontHeight(24, 11, fitsUpTo(100)), 24);
    EXPECT_EQ(FittingFontHeight(24, 11, fitsUpTo(17)), 17);
    EXPECT_EQ(FittingFontHeight(24, 11, fitsUpTo(11)), 11);
    // Nothing fits: the smallest, which at least shows most of the text.
    EXPECT_EQ(FittingFontHeight(24, 11, fitsUpTo(3)), 11);
    EXPECT_EQ(FittingFontHeight(10, 11, fitsUpTo(3)), 10);
}

TEST(WindowTexts, TheSettingsEntryNamesTheLanguage) {
    EXPECT_EQ(LanguageLineText(LanguageFor("de-AT"), "de-AT"),
              "\r\n\r\nWindow language: de (German), for the display language de-AT.");
    EXPECT_EQ(LanguageLineText(EnglishTexts(), "zh-TW"),
              "\r\n\r\nWindow language: en (English), for the display language zh-TW.");
    EXPECT_EQ(LanguageLineText(EnglishTexts(), ""),
              "\r\n\r\nWindow language: en (English), as the display language could not be "
              "read.");
    EXPECT_EQ(LanguageLineText(EnglishTexts(), "x\r\n\"y"),
              "\r\n\r\nWindow language: en (English), for the display language x???y.");
    // It follows the settings' lines, before the paragraph on what holds the count.
    Settings settings;
    settings.IgnoreWhileDisplayRequired = true;
    const std::string entry = SettingsEntryText(settings, SettingsSources{}, 1,
                                                SettingsOccasion::kStart, 1,
                                                LanguageLineText(EnglishTexts(), "en-US"));
    const std::size_t language = entry.find("\r\n\r\nWindow language: en");
    ASSERT_NE(language, std::string::npos);
    EXPECT_NE(entry.rfind("IgnoreInjectedInput=false (default)", language), std::string::npos);
    EXPECT_NE(entry.find("\r\n\r\n", language + 4), std::string::npos);
}

}  // namespace
}  // namespace dozewarden
