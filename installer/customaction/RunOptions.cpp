#include "customaction/RunOptions.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "session/ActionTable.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/Text.h"

namespace dozewarden::installer {

namespace {

// Each check returns the value as it goes into the command line, or nothing when the
// value cannot be used. Only letters, digits and '-' ever pass, so no value can end an
// option early or add another one.

// One of the program's action words, in any case; written as the program's table has it.
std::optional<std::string> ActionWord(std::string_view value) {
    if (const ActionDefinition* action = FindAction(ToLower(value))) {
        return std::string(action->word);
    }
    return std::nullopt;
}

// A whole number in decimal digits with an optional minus, within 32 bits. Written back
// without leading zeros.
std::optional<std::string> WholeSeconds(std::string_view value) {
    const bool negative = !value.empty() && value.front() == '-';
    std::string_view digits = negative ? value.substr(1) : value;
    if (digits.empty()) return std::nullopt;
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return std::to_string(negative ? -magnitude : magnitude);
}

std::optional<std::string> TrueOrFalse(std::string_view value) {
    std::string lower = ToLower(value);
    if (lower == "true" || lower == "false") return lower;
    return std::nullopt;
}

// "lock, logout, nothing, reboot, shutdown or disconnect": the words of the program's action table.
std::string ActionWordList() {
    std::string list;
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        if (i > 0) list += i + 1 == kActions.size() ? " or " : ", ";
        list += kActions[i].word;
    }
    return list;
}

std::string Quoted(std::string_view text) {
    // Appended rather than "\"" + ...: GCC 12 warns falsely (-Wrestrict) about the latter.
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

struct OptionRule {
    std::string_view property;
    std::string_view key;
    std::string OptionProperties::*field;
    std::optional<std::string> (*check)(std::string_view);
    std::string expected;
    std::string programDefault;
};

const std::array<OptionRule, 4>& Rules() {
    static const std::string kSeconds = "a whole number of seconds from -2147483648 to 2147483647";
    static const Settings kDefaults;
    static const std::array<OptionRule, 4> kRules = {{
        {"IDLEACTION", "L", &OptionProperties::idleAction, &ActionWord, ActionWordList(),
         kDefaults.TimeoutAction},
        {"TIMEOUT", "T", &OptionProperties::timeout, &WholeSeconds, kSeconds,
         NumberText(kDefaults.TimeoutSeconds) + " seconds"},
        {"WARNING", "I", &OptionProperties::warning, &WholeSeconds, kSeconds,
         NumberText(kDefaults.WarningSeconds) + " seconds"},
        {"HIDE", "S", &OptionProperties::hide, &TrueOrFalse, "true or false",
         kDefaults.HideFromTaskList ? "true" : "false"},
    }};
    return kRules;
}

}  // namespace

std::string_view ArgumentsOfCommand(std::string_view commandLine) {
    // As the start-up code compares UTF-16 units with the blank: a byte of a UTF-8
    // sequence is above it, as the unit it belongs to is.
    const auto isWhite = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t position = 0;
    bool quoted = false;
    while (position < commandLine.size() && (quoted || !isWhite(commandLine[position]))) {
        if (commandLine[position] == '"') quoted = !quoted;
        ++position;
    }
    while (position < commandLine.size() && isWhite(commandLine[position])) ++position;
    return commandLine.substr(position);
}

OptionProperties OptionsOfRunCommand(std::string_view runCommand) {
    Settings settings;
    SettingsSources sources;
    ApplyCommandLine(ArgumentsOfCommand(runCommand), settings, sources);

    constexpr SettingSource kCommandLine = SettingSource::kCommandLine;
    OptionProperties options;
    if (sources.TimeoutAction == kCommandLine) options.idleAction = settings.TimeoutAction;
    if (sources.TimeoutSeconds == kCommandLine)
        options.timeout = NumberText(settings.TimeoutSeconds);
    if (sources.WarningSeconds == kCommandLine)
        options.warning = NumberText(settings.WarningSeconds);
    if (sources.HideFromTaskList == kCommandLine) {
        options.hide = settings.HideFromTaskList ? "true" : "false";
    }
    return options;
}

RunOptions ComposeRunOptions(const OptionProperties& given, const OptionProperties& earlier) {
    RunOptions result;
    for (const OptionRule& rule : Rules()) {
        const std::string& givenValue = given.*rule.field;
        const std::string& earlierValue = earlier.*rule.field;
        const std::string option = std::string(rule.key) + ":";
        const std::string usesDefault =
            "the program uses its default, " + rule.programDefault + ".";
        if (!givenValue.empty()) {
            if (const std::optional<std::string> value = rule.check(givenValue)) {
                result.text.append(" ").append(option).append(*value);
                result.decisions.push_back(option + *value + ", from " +
                                           std::string(rule.property) + "=" + Quoted(givenValue) +
                                           ".");
            } else {
                result.errors.push_back(std::string(rule.property) + " is " + Quoted(givenValue) +
                                        " but must be " + rule.expected + ".");
            }
        } else if (earlierValue.empty()) {
            result.decisions.push_back(option + " none: " + std::string(rule.property) +
                                       " not given, and the command line already there has no " +
                                       option + " option that the program takes; " + usesDefault);
        } else if (const std::optional<std::string> value = rule.check(earlierValue)) {
            result.text.append(" ").append(option).append(*value);
            result.decisions.push_back(option + *value +
                                       ", kept from the command line already there (" +
                                       std::string(rule.property) + " not given).");
        } else {
            result.decisions.push_back(option + " none: the command line already there has " +
                                       Quoted(earlierValue) + ", which is not " + rule.expected +
                                       "; " + usesDefault);
        }
    }
    return result;
}

}  // namespace dozewarden::installer
