#include "settings/CommandLine.h"

#include <cstdint>
#include <string>

#include "session/ActionTable.h"
#include "settings/Fields.h"
#include "text/Text.h"

namespace dozewarden {

namespace {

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
        // An unknown word logs out.
        const ActionDefinition* found = FindAction(ToLower(value));
        const ActionDefinition& action = found ? *found : DefaultAction();
        settings.TimeoutAction = action.word;
        settings.WarningMessage = action.warningMessage;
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
