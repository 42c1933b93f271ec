#include "settings/CommandLine.h"

#include <array>
#include <cstdint>
#include <string>

#include "settings/Fields.h"
#include "settings/Text.h"

namespace dozewarden {

namespace {

struct ActionChoice {
    std::string_view word;
    std::string_view message;
};

constexpr ActionChoice kLogout = {"logout", "You will be logged out when the timer expires."};

constexpr std::array<ActionChoice, 5> kActionChoices = {{
    {"lock", "Your workstation will be locked when the timer expires."},
    kLogout,
    {"nothing", "Timeout approaching! Do-Nothing has been configured, though."},
    {"reboot", "This workstation will be rebooted when the timer expires."},
    {"shutdown", "This workstation will be shut down when the timer expires."},
}};

// The choice named by an already lower-cased action word; an unknown word logs out.
const ActionChoice& FindActionChoice(std::string_view word) {
    for (const ActionChoice& choice : kActionChoices) {
        if (choice.word == word) return choice;
    }
    return kLogout;
}

// An empty value restores the default; a value that is no 32-bit number leaves
// the setting as it was. True when the setting was set.
bool ApplySeconds(std::string_view value, std::int64_t defaultSeconds, std::int64_t& seconds) {
    if (value.empty()) {
        seconds = defaultSeconds;
        return true;
    }
    if (const auto number = TextToNumber(value)) {
        seconds = *number;
        return true;
    }
    return false;
}

void ApplyOption(std::string_view key, std::string_view value, Settings& settings,
                 SettingsSources& sources) {
    constexpr SettingSource kCommandLine = SettingSource::kCommandLine;
    if (key == "L") {
        const ActionChoice& choice = FindActionChoice(ToLower(value));
        settings.TimeoutAction = choice.word;
        settings.WarningMessage = choice.message;
        sources.TimeoutAction = kCommandLine;
        sources.WarningMessage = kCommandLine;
    } else if (key == "T") {
        if (ApplySeconds(value, Settings{}.TimeoutSeconds, settings.TimeoutSeconds)) {
            sources.TimeoutSeconds = kCommandLine;
        }
    } else if (key == "I") {
        if (ApplySeconds(value, Settings{}.WarningSeconds, settings.WarningSeconds)) {
            sources.WarningSeconds = kCommandLine;
        }
    } else if (key == "S") {
        settings.HideFromTaskList = ToLower(value) == "true";
        sources.HideFromTaskList = kCommandLine;
    }
}

}  // namespace

void ApplyCommandLine(std::string_view arguments, Settings& settings) {
    SettingsSources unused;
    ApplyCommandLine(arguments, settings, unused);
}

void ApplyCommandLine(std::string_view arguments, Settings& settings, SettingsSources& sources) {
    if (arguments.empty()) return;
    // Every blank ends a piece: no quoting, and two blanks in a row make an empty
    // piece, which has no fields and so is no option.
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = arguments.find(' ', begin);
        const std::string_view piece = arguments.substr(begin, end - begin);
        if (CountFields(":", piece) == 2) {
            ApplyOption(GetField(":", piece, 1), GetField(":", piece, 2), settings, sources);
        }
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
}

}  // namespace dozewarden
