#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "entries/GuardTexts.h"
#include "entries/LanguageText.h"
#include "language/ShownTexts.h"
#include "window/LineFit.h"
#include "language/TextScript.h"
#include "language/WindowTexts.h"
#include "session/ActionTable.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "text/Text.h"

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

std::vector<std::string> SortedPlaceHolders(std::string_view text) {
    std::vector<std::string> names = PlaceHolders(text);
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectSoundText(std::string_view text, std::string_view english) {
    SCOPED_TRACE(testing::Message() << "text: " << text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(Utf8ToUtf16(text).find(u'\uFFFD'), std::u16string::npos);
    const std::vector<std::string> names = PlaceHolders(text);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(SortedPlaceHolders(text), SortedPlaceHolders(english));
    // Blanks at the ends would shift a centred line.
    EXPECT_EQ(Trim(text), text);
}

// The check that keeps the tables whole: every language has every text, each with the
// place-holders English has, and each text with a count has exactly the plural forms
// its language's rule gives some count, no fewer and no more.
TEST(WindowTexts, EveryLanguageHasEveryTextAndEveryPluralFormWithTheSamePlaceHolders) {
    const WindowLanguage& english = EnglishTexts();
    std::set<std::string_view> tags;
    for (const WindowLanguage& language : WindowLanguages()) {
        SCOPED_TRACE(language.tag);
        EXPECT_TRUE(tags.insert(language.tag).second) << "tag twice";
        EXPECT_FALSE(language.name.empty());
        for (std::size_t i = 0; i < kTextCount; ++i) {
            SCOPED_TRACE(testing::Message() << "text " << i);
            ExpectSoundText(language.texts[i], english.texts[i]);
        }
        const std::span<const PluralForm> forms = PluralFormsOf(language.plurals);
        for (std::size_t i = 0; i < kCountTextCount; ++i) {
            SCOPED_TRACE(testing::Message() << "count text " << i);
            const std::string_view englishText = english.counts[i].other;
            for (std::size_t f = 0; f < kPluralFormCount; ++f) {
                const PluralForm form = static_cast<PluralForm>(f);
                SCOPED_TRACE(testing::Message() << "form " << f);
                const std::string_view text = language.counts[i].Form(form);
                if (std::find(forms.begin(), forms.end(), form) != forms.end()) {
                    ExpectSoundText(text, englishText);
                } else {
                    EXPECT_TRUE(text.empty()) << "a form the language does not have: " << text;
                }
            }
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
    // One form for every count, as the original wording has it.
    EXPECT_EQ(english.SecondsRemaining(60, "PC-7"), "60 seconds remaining on PC-7");
    EXPECT_EQ(english.SecondsRemaining(1, "PC-7"), "1 seconds remaining on PC-7");
    EXPECT_EQ(english.IdleSeconds(12), "12 second(s) have passed on idle");
    EXPECT_EQ(english.IdleSeconds(1), "1 second(s) have passed on idle");
    EXPECT_EQ(english.UserActive(), "User pressed a key or moved the mouse");
    EXPECT_EQ(english.IdleEnded("24/12/2026 10:00:00"),
              "Computer stopped being IDLE at 24/12/2026 10:00:00");
    EXPECT_EQ(english.DeclaredIdle("24/12/2026 10:00:00", 300),
              "Computer was declared idle at 24/12/2026 10:00:00 after 300 seconds");
    EXPECT_EQ(english.LoadText(300), "Logoff after idle 300 seconds.");
    EXPECT_EQ(english.LoadText(1), "Logoff after idle 1 seconds.");
}

TEST(WindowTexts, TheOtherLanguagesAreTranslated) {
    for (const WindowLanguage& language : WindowLanguages()) {
        if (&language == &EnglishTexts()) continue;
        SCOPED_TRACE(language.tag);
        for (const TextId id : {TextId::kMessageLock, TextId::kMessageLogout, TextId::kUserActive,
                                TextId::kLockFailed, TextId::kTryingAgain}) {
            EXPECT_NE(language.Text(id), EnglishTexts().Text(id));
        }
        EXPECT_NE(language.Text(CountTextId::kSecondsRemaining, 5),
                  EnglishTexts().Text(CountTextId::kSecondsRemaining, 5));
    }
}

// The forms of the counts 0, 1, 2, 5, 11, 21, 22, 25, 101, 102, 111, -1, -2, -5, -21 in
// each language: z zero, 1 one, 2 two, f few, m many, o other. A count below zero (the
// warning counts on below zero while Windows refuses the action) takes its value's form.
constexpr std::int64_t kCounts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101, 102, 111, -1, -2, -5, -21};

struct PluralCase {
    std::string_view tag;
    std::string_view forms;
};

void PrintTo(const PluralCase& row, std::ostream* out) { *out << row.tag; }

class PluralForms : public testing::TestWithParam<PluralCase> {};

char Letter(PluralForm form) {
    constexpr std::string_view kLetters = "z12fmo";
    return kLetters[static_cast<std::size_t>(form)];
}

TEST_P(PluralForms, FollowTheLanguagesRule) {
    const WindowLanguage& language = LanguageFor(GetParam().tag);
    ASSERT_EQ(language.tag, GetParam().tag);
    std::string forms;
    for (const std::int64_t count : kCounts) forms += Letter(PluralFormOf(language.plurals, count));
    EXPECT_EQ(forms, GetParam().forms);
    // The far ends of the count's type take a form without overflowing.
    for (const std::int64_t count : {std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_FALSE(language.Text(CountTextId::kSecondsRemaining, count).empty());
    }
}

constexpr std::string_view kNoForms = "ooooooooooooooo";
constexpr std::string_view kOneForm = "o1ooooooooo1ooo";
constexpr std::string_view kZeroOrOne = "11ooooooooo1ooo";
constexpr std::string_view kCzechForms = "o1foooooooo1foo";
constexpr std::string_view kEastSlavic = "m1fmm1fm1fm1fm1";
constexpr std::string_view kSouthSlavic = "o1foo1fo1fo1fo1";

INSTANTIATE_TEST_SUITE_P(
    WindowTexts, PluralForms,
    testing::Values(
        PluralCase{"en", kNoForms}, PluralCase{"de", kOneForm}, PluralCase{"fr", kZeroOrOne},
        PluralCase{"es", kOneForm}, PluralCase{"it", kOneForm}, PluralCase{"nl", kOneForm},
        PluralCase{"pt-BR", kZeroOrOne}, PluralCase{"pt-PT", kOneForm},
        PluralCase{"pl", "m1fmmmfmmfm1fmm"}, PluralCase{"sv", kOneForm},
        PluralCase{"cs", kCzechForms}, PluralCase{"ru", kEastSlavic}, PluralCase{"el", kOneForm},
        PluralCase{"tr", kNoForms}, PluralCase{"ja", kNoForms}, PluralCase{"zh-CN", kNoForms},
        PluralCase{"ko", kNoForms}, PluralCase{"zh-TW", kNoForms},
        PluralCase{"ar", "z12fmmmmoom12fm"}, PluralCase{"he", "o12oooooooo12oo"},
        PluralCase{"uk", kEastSlavic}, PluralCase{"hu", kNoForms}, PluralCase{"da", kOneForm},
        PluralCase{"fi", kOneForm}, PluralCase{"nb", kOneForm},
        PluralCase{"ro", "f1fffooofff1ffo"}, PluralCase{"sk", kCzechForms},
        PluralCase{"sl", "o12ooooo12o12oo"}, PluralCase{"hr", kSouthSlavic},
        PluralCase{"sr-Latn", kSouthSlavic}, PluralCase{"bg", kOneForm},
        PluralCase{"et", kOneForm}, PluralCase{"lv", "z1ooz1oo1oz1oo1"},
        PluralCase{"lt", "o1ffo1ff1fo1ff1"}, PluralCase{"th", kNoForms},
        PluralCase{"hi", kNoForms}, PluralCase{"vi", kNoForms}, PluralCase{"id", kNoForms},
        PluralCase{"ca", kOneForm}),
    [](const testing::TestParamInfo<PluralCase>& row) {
        std::string name(row.param.tag);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(PluralForms, EveryLanguageIsInTheTable) {
    EXPECT_EQ(WindowLanguages().size(), 39u);
}

// The countdown as the window shows it, where the forms differ most.
TEST(WindowTexts, TheCountdownTakesTheFormOfItsCount) {
    const struct {
        std::string_view tag;
        std::int64_t seconds;
        std::string_view text;
    } rows[] = {
        {"ru", 1, "Осталась 1 секунда на компьютере PC-7"},
        {"ru", 2, "Осталось 2 секунды на компьютере PC-7"},
        {"ru", 5, "Осталось 5 секунд на компьютере PC-7"},
        {"ru", 21, "Осталась 21 секунда на компьютере PC-7"},
        {"ru", -22, "Осталось -22 секунды на компьютере PC-7"},
        {"pl", 1, "Pozostała 1 sekunda na komputerze PC-7"},
        {"pl", 22, "Pozostały 22 sekundy na komputerze PC-7"},
        {"pl", 21, "Pozostało 21 sekund na komputerze PC-7"},
        {"cs", 2, "Zbývají 2 sekundy na počítači PC-7"},
        {"cs", 5, "Zbývá 5 sekund na počítači PC-7"},
        {"sl", 2, "Preostaneta še 2 sekundi v računalniku PC-7"},
        {"sl", 102, "Preostaneta še 102 sekundi v računalniku PC-7"},
        {"lt", 10, "Kompiuteryje PC-7 liko 10 sekundžių"},
        {"lt", 25, "Kompiuteryje PC-7 liko 25 sekundės"},
        {"ro", 19, "Au mai rămas 19 secunde pe PC-7"},
        {"ro", 20, "Au mai rămas 20 de secunde pe PC-7"},
        {"ar", 2, "يتبقى 2 ثانيتان على PC-7"},
        {"ar", 5, "يتبقى 5 ثوان على PC-7"},
        {"fr", 0, "Encore 0 seconde sur PC-7"},
        {"fr", 2, "Encore 2 secondes sur PC-7"},
        {"pt-BR", 1, "1 segundo restante em PC-7"},
        {"de", 1, "Noch 1 Sekunde auf PC-7"},
        {"de", -1, "Noch -1 Sekunde auf PC-7"},
        {"el", 1, "Απομένει 1 δευτερόλεπτο στο PC-7"},
        {"ja", 1, "PC-7 の残り時間：1 秒"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ShownTexts(LanguageFor(row.tag)).SecondsRemaining(row.seconds, "PC-7"),
                  row.text)
            << row.tag << " " << row.seconds;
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
                    ChoiceCase{"pt-BR", "pt-BR"}, ChoiceCase{"pt-PT", "pt-PT"},
                    ChoiceCase{"pt", "pt-BR"}, ChoiceCase{"pt-AO", "pt-PT"},
                    ChoiceCase{"zh-CN", "zh-CN"}, ChoiceCase{"zh-SG", "zh-CN"},
                    ChoiceCase{"zh-Hans-HK", "zh-CN"}, ChoiceCase{"zh", "zh-CN"},
                    ChoiceCase{"zh-TW", "zh-TW"}, ChoiceCase{"zh-HK", "zh-TW"},
                    ChoiceCase{"zh-MO", "zh-TW"}, ChoiceCase{"zh-Hant", "zh-TW"},
                    ChoiceCase{"zh_TW.UTF-8", "zh-TW"}, ChoiceCase{"zh-Hant-SG", "zh-TW"},
                    ChoiceCase{"nb-NO", "nb"}, ChoiceCase{"nn-NO", "nb"}, ChoiceCase{"no", "nb"},
                    ChoiceCase{"sr-Latn-RS", "sr-Latn"}, ChoiceCase{"sr-Cyrl-RS", "sr-Latn"},
                    ChoiceCase{"sr", "sr-Latn"}, ChoiceCase{"sr-Latn-ME", "sr-Latn"},
                    ChoiceCase{"ar-SA", "ar"}, ChoiceCase{"ar-EG", "ar"},
                    ChoiceCase{"he-IL", "he"}, ChoiceCase{"ca-ES-valencia", "ca"},
                    ChoiceCase{"ja-JP", "ja"}, ChoiceCase{"ko-KR", "ko"},
                    ChoiceCase{"ru-RU", "ru"}, ChoiceCase{"el-GR", "el"},
                    ChoiceCase{"en-GB", "en"}, ChoiceCase{"is-IS", "en"}, ChoiceCase{"", "en"},
                    ChoiceCase{"-", "en"}, ChoiceCase{"C", "en"}, ChoiceCase{"x-\xff", "en"}));

// Every display language Windows ships, and the interface languages the window speaks,
// each get their own language.
TEST(WindowTexts, EveryLanguageWindowsShipsHasItsTexts) {
    for (const std::string_view tag :
         {"ar-SA", "bg-BG", "cs-CZ", "da-DK", "de-DE", "el-GR", "en-GB", "en-US", "es-ES",
          "es-MX", "et-EE", "fi-FI", "fr-CA", "fr-FR", "he-IL", "hr-HR", "hu-HU", "it-IT",
          "ja-JP", "ko-KR", "lt-LT", "lv-LV", "nb-NO", "nl-NL", "pl-PL", "pt-BR", "pt-PT",
          "ro-RO", "ru-RU", "sk-SK", "sl-SI", "sr-Latn-RS", "sv-SE", "th-TH", "tr-TR", "uk-UA",
          "zh-CN", "zh-TW", "hi-IN", "vi-VN", "id-ID", "ca-ES"}) {
        const WindowLanguage& language = LanguageFor(tag);
        EXPECT_EQ(&language == &EnglishTexts(), tag.starts_with("en-")) << tag;
        EXPECT_TRUE(tag.starts_with(language.tag.substr(0, 2))) << tag << ": " << language.tag;
    }
}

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
        for (const std::int64_t count : kCounts) {
            const std::int32_t seconds = static_cast<std::int32_t>(count);
            for (const std::string& text :
                 {texts.SecondsRemaining(count, "PC-7"), texts.IdleSeconds(seconds),
                  texts.DeclaredIdle("DT", seconds), texts.LoadText(count)}) {
                EXPECT_EQ(text.find('{'), std::string::npos) << text;
                EXPECT_NE(text.find(NumberText(count)), std::string::npos) << text;
            }
            EXPECT_NE(texts.SecondsRemaining(count, "PC-7").find("PC-7"), std::string::npos);
        }
        EXPECT_EQ(texts.IdleEnded("DT").find('{'), std::string::npos);
    }
}

// After a refused action the user reads what Windows did not do, in their words: one
// line for each action, none naming a call, an error number or the English action word.
TEST(WindowTexts, ARefusedActionIsSaidInPlainWords) {
    const std::string_view words[] = {"lock", "logout", "reboot", "shutdown", "disconnect"};
    for (const WindowLanguage& language : WindowLanguages()) {
        SCOPED_TRACE(language.tag);
        const ShownTexts texts(language);
        std::set<std::string> lines;
        for (const std::string_view word : words) {
            const std::string line = texts.ActionFailed(word);
            SCOPED_TRACE(line);
            EXPECT_TRUE(lines.insert(line).second) << "two actions share a line";
            EXPECT_TRUE(line.ends_with(language.Text(TextId::kTryingAgain)));
            for (const char* technical : {"LockWorkStation", "ExitWindowsEx", "WTS", "120", "{"}) {
                EXPECT_EQ(line.find(technical), std::string::npos) << technical;
            }
            if (&language != &EnglishTexts()) {
                for (const std::string_view other : words) {
                    EXPECT_EQ(line.find(other), std::string::npos) << other;
                }
            }
        }
        // Log-off and disconnect are told apart in the message too.
        EXPECT_NE(language.Text(TextId::kMessageLogout), language.Text(TextId::kMessageDisconnect));
    }
    const ShownTexts english;
    EXPECT_EQ(english.ActionFailed("lock"),
              "Windows did not lock the workstation. Trying again every minute.");
    EXPECT_EQ(english.ActionFailed("disconnect"),
              "Windows did not disconnect your session. Trying again every minute.");
    EXPECT_EQ(ShownTexts(LanguageFor("zh-CN")).ActionFailed("lock"),
              "无法锁定这台计算机。将每分钟重试一次。");
    EXPECT_EQ(FailureTextFor("nothing"), TextId::kCount);
    EXPECT_EQ(FailureTextFor("Lock"), TextId::kCount);
    EXPECT_EQ(WithFailureLine("Save your work.", "Not locked."), "Save your work.\r\nNot locked.");
    EXPECT_EQ(WithFailureLine("", "Not locked."), "Not locked.");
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
        {"ภาษาไทย", Script::kThai},            {"चेतावनी", Script::kDevanagari},
        {"ภาษาไทย", Script::kThai},            {"ሰላም", Script::kOther},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ScriptOf(row.text), row.script) << row.text;
    }
    EXPECT_EQ(FontsFor(Script::kChinese).charSet, 134);
    EXPECT_EQ(FontsFor(Script::kTraditionalChinese).charSet, 136);
    EXPECT_EQ(FontsFor(Script::kDevanagari).faces.front(), "Nirmala UI");
    // Han says nothing of its readers: the language does.
    for (const auto& [tag, script] :
         std::initializer_list<std::pair<std::string_view, Script>>{
             {"zh-TW", Script::kTraditionalChinese}, {"zh_HK.UTF-8", Script::kTraditionalChinese},
             {"zh-Hant", Script::kTraditionalChinese}, {"zh-MO", Script::kTraditionalChinese},
             {"zh-Hans-HK", Script::kChinese}, {"zh-CN", Script::kChinese},
             {"ja-JP", Script::kChinese}, {"", Script::kChinese}}) {
        EXPECT_EQ(ScriptOf("計算機", tag), script) << tag;
    }
    EXPECT_EQ(ScriptOf("警告 あと", "zh-TW"), Script::kJapanese);
    EXPECT_EQ(ScriptOf("PC-7", "zh-TW"), Script::kWestern);
    EXPECT_EQ(FontsFor(Script::kJapanese).faces.front(), "Yu Gothic UI");
    for (const WindowLanguage& language : WindowLanguages()) {
        for (const std::string_view text : language.texts) {
            EXPECT_NE(ScriptOf(text, language.tag), Script::kOther) << text;
        }
    }
}

TEST(WindowTexts, ArabicAndHebrewReadFromTheRightAsAWhole) {
    for (const std::string_view tag : {"ar", "ar-SA", "AR_eg.UTF-8", "he", "he-IL"}) {
        EXPECT_TRUE(IsRightToLeft(tag)) << tag;
    }
    for (const std::string_view tag : {"", "en-US", "arn", "hel", "zh-TW", "-ar"}) {
        EXPECT_FALSE(IsRightToLeft(tag)) << tag;
    }
    // Each of their built-in lines begins with a letter of their script, so that a line
    // read on its own reads from the right too.
    for (const std::string_view tag : {"ar", "he"}) {
        const WindowLanguage& language = LanguageFor(tag);
        const ShownTexts texts(language);
        for (const std::string_view text : language.texts) {
            EXPECT_TRUE(IsRightToLeftText(text)) << text;
        }
        EXPECT_TRUE(IsRightToLeftText(texts.SecondsRemaining(5, "PC-7")));
        EXPECT_TRUE(IsRightToLeftText(texts.ActionFailed("lock")));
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
