#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace dozewarden {

// The texts the warning window shows that the program itself writes. Event-log entries
// are not among them: they stay English, so that administrators can filter them.
enum class TextId : std::size_t {
    kCaption,           // the top line
    kMessageLock,       // the body during the warning, one per action
    kMessageLogout,
    kMessageNothing,
    kMessageReboot,
    kMessageShutdown,
    kMessageDisconnect,
    kUserActive,
    kIdleEnded,         // {datetime}
    kDisplayHeld,
    kHeldOff,           // a program of HoldOffPrograms runs
    kLockFailed,        // below the message when Windows refused the action, one per action
    kLogoutFailed,
    kRebootFailed,
    kShutdownFailed,
    kDisconnectFailed,
    kTryingAgain,       // after the refused action's line
    kCount,
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::kCount);

// The texts that hold a count, {seconds}: each written once for every plural form its
// language has.
enum class CountTextId : std::size_t {
    kSecondsRemaining,  // the bottom line: {seconds}, {computer}
    kIdleSeconds,       // {seconds}
    kDeclaredIdle,      // {datetime}, {seconds}
    kLoadText,          // {seconds}
    kCount,
};

inline constexpr std::size_t kCountTextCount = static_cast<std::size_t>(CountTextId::kCount);

// The forms a language gives a noun after a number, as the languages' common plural
// rules name them.
enum class PluralForm : std::size_t { kZero, kOne, kTwo, kFew, kMany, kOther, kCount };

inline constexpr std::size_t kPluralFormCount = static_cast<std::size_t>(PluralForm::kCount);

// Which counts take which form: the rule of the languages that count alike.
enum class PluralRule {
    kNone,          // one form for every count: Chinese, Japanese, Korean, Thai, ...
    kOne,           // one for 1, other for the rest: German, Spanish, Swedish, ...
    kZeroOrOne,     // one for 0 and 1: French, Portuguese (Brazil), Hindi
    kCzech,         // one 1; few 2-4; other: Czech, Slovak
    kPolish,        // one 1; few 2-4, 22-24, ...; many the rest
    kEastSlavic,    // one 1, 21, 31, ...; few 2-4, 22-24, ...; many the rest: Russian, Ukrainian
    kSouthSlavic,   // one 1, 21, ...; few 2-4, 22-24, ...; other the rest: Croatian, Serbian
    kSlovenian,     // one 1, 101, ...; two 2, 102, ...; few 3-4, 103-104, ...; other
    kLithuanian,    // one 1, 21, ...; few 2-9, 22-29, ...; other 0, 10-20, 30, ...
    kLatvian,       // zero 0, 10-20, 30, ...; one 1, 21, ...; other
    kRomanian,      // one 1; few 0, 2-19, 102-119, ...; other 20 and up
    kArabic,        // zero 0; one 1; two 2; few 3-10, 103-110, ...; many 11-99, ...; other
    kHebrew,        // one 1; two 2; other
};

// The form a count takes in a language of the rule; a negative count takes the form of
// its value without the sign.
PluralForm PluralFormOf(PluralRule rule, std::int64_t count);

// The forms a language of the rule has, each of which some count takes.
std::span<const PluralForm> PluralFormsOf(PluralRule rule);

// A text with a count in each plural form; the forms its language lacks stay empty.
struct CountText {
    std::string_view zero = {};
    std::string_view one = {};
    std::string_view two = {};
    std::string_view few = {};
    std::string_view many = {};
    std::string_view other = {};

    std::string_view Form(PluralForm form) const;
};

// One language of the window: its tag (a language, or a language and a region where the
// regions write differently), its English name for the settings entry, how it counts,
// and every text. Texts mark what the program fills in as {seconds}, {computer} and
// {datetime}.
struct WindowLanguage {
    std::string_view tag;
    std::string_view name;
    PluralRule plurals;
    std::array<std::string_view, kTextCount> texts;
    std::array<CountText, kCountTextCount> counts;

    std::string_view Text(TextId id) const { return texts[static_cast<std::size_t>(id)]; }
    // The text in the form the count takes.
    std::string_view Text(CountTextId id, std::int64_t count) const {
        return counts[static_cast<std::size_t>(id)].Form(PluralFormOf(plurals, count));
    }
};

// Every language the window speaks; the first is English, the one all others fall back to.
std::span<const WindowLanguage> WindowLanguages();

// English, the texts that also stand in the settings as their built-in values.
const WindowLanguage& EnglishTexts();

// The language for a display language's name ("de-AT", "pt-BR", "zh-Hans-CN"; '_' serves
// as well as '-', case does not matter): the name itself if the table has it, else the
// name with its last part taken off, and so on, else English. Chinese in the traditional
// script (Taiwan, Hong Kong, Macao, "zh-Hant") gets the traditional texts, Norwegian
// Nynorsk and "no" the Bokmål ones, and Serbian in either script the Latin ones.
const WindowLanguage& LanguageFor(std::string_view displayLanguage);

// The value that fills a place-holder of a text.
struct TextValue {
    std::string_view name;  // without the braces: "seconds"
    std::string_view value;
};

// The text with each place-holder of values replaced, in one pass: a filled-in value is
// never read for place-holders itself. A place-holder without a value stays as it is.
std::string FillText(std::string_view text, std::initializer_list<TextValue> values);

}  // namespace dozewarden
