#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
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
    kSecondsRemaining,  // the bottom line: {seconds}, {computer}
    kIdleSeconds,       // {seconds}
    kUserActive,
    kIdleEnded,         // {datetime}
    kDeclaredIdle,      // {datetime}, {seconds}
    kLoadText,          // {seconds}
    kDisplayHeld,
    kHeldOff,           // a program of HoldOffPrograms runs
    kActionFailed,      // {action}, {call}, {error}
    kCount,
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::kCount);

// One language of the window: its tag (a language, or a language and a region where the
// regions write differently), its English name for the settings entry, and every text.
// Texts mark what the program fills in as {seconds}, {computer}, {datetime}, {action},
// {call} and {error}.
struct WindowLanguage {
    std::string_view tag;
    std::string_view name;
    std::array<std::string_view, kTextCount> texts;

    std::string_view Text(TextId id) const { return texts[static_cast<std::size_t>(id)]; }
};

// Every language the window speaks; the first is English, the one all others fall back to.
const std::array<WindowLanguage, 17>& WindowLanguages();

// English, the texts that also stand in the settings as their built-in values.
const WindowLanguage& EnglishTexts();

// The language for a display language's name ("de-AT", "pt-BR", "zh-Hans-CN"; '_' serves
// as well as '-', case does not matter): the name itself if the table has it, else the
// name with its last part taken off, and so on, else English. Chinese in the traditional
// script (Taiwan, Hong Kong, Macao, "zh-Hant") gets English, not simplified characters.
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
