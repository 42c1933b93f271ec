#include "customaction/RunOptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "session/ActionTable.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "text/Text.h"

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

// A whole number of seconds in decimal digits, from 0 to the largest 32-bit number;
// written back without leading zeros. No sign: the program acts at the first idle check
// with a negative number, so a mistyped minus in a deployment would end every session a
// second after its user stops typing. The program itself still takes one on its command
// line.
std::optional<std::string> WholeSeconds(std::string_view value) {
    if (value.empty()) return std::nullopt;
    std::int64_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
        if (number > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return std::to_string(number);
}

// The idle limit an administrator deploys: 0 (passed on as it is) or at least a minute,
// the least value the administrative template takes, so that a typo such as TIMEOUT=30
// for half an hour cannot act on every session half a minute after its user stops typing.
// The program's own command line and the user's key still take any number.
constexpr std::int64_t kLeastIdleLimit = 60;

std::optional<std::string> IdleLimit(std::string_view value) {
    const std::optional<std::string> seconds = WholeSeconds(value);
    if (!seconds || *seconds == "0" || std::stoll(*seconds) >= kLeastIdleLimit) return seconds;
    return std::nullopt;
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
    // The check of a value kept from the command line already there, and what it takes:
    // for TIMEOUT any whole number of seconds, so that an upgrade or a repair keeps a short
    // limit that an administrator wrote there by hand.
    std::optional<std::string> (*keep)(std::string_view);
    std::string keptExpected;
};

const std::array<OptionRule, 4>& Rules() {
    static const std::string kSeconds = "a whole number of seconds from 0 to 2147483647";
    static const std::string kIdleLimit =
        "0 or a whole number of seconds from " + NumberText(kLeastIdleLimit) + " to 2147483647";
    static const Settings kDefaults;
    static const std::array<OptionRule, 4> kRules = {{
        {"IDLEACTION", "L", &OptionProperties::idleAction, &ActionWord, ActionWordList(),
         kDefaults.TimeoutAction, nullptr, ""},
        {"TIMEOUT", "T", &OptionProperties::timeout, &IdleLimit, kIdleLimit,
         NumberText(kDefaults.TimeoutSeconds) + " seconds", &WholeSeconds, kSeconds},
        {"WARNING", "I", &OptionProperties::warning, &WholeSeconds, kSeconds,
         NumberText(kDefaults.WarningSeconds) + " seconds", nullptr, ""},
        {"HIDE", "S", &OptionProperties::hide, &TrueOrFalse, "true or false",
         kDefaults.HideFromTaskList ? "true" : "false", nullptr, ""},
    }};
    return kRules;
}

// The parts of a path between its separators (a backslash or a slash), empty ones left out.
std::vector<std::string> PathParts(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(ToLower(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(ToLower(part));
    return parts;
}

}  // namespace

std::optional<std::string> InstallFolderProblem(std::string_view installFolder,
                                                std::string_view programFiles) {
    const std::string reason =
        ": the service runs the programs in it as LocalSystem, and users may be able to write "
        "to a folder elsewhere.";
    const std::vector<std::string> folder = PathParts(installFolder);
    const std::vector<std::string> root = PathParts(programFiles);
    bool inside = !root.empty() && folder.size() > root.size() &&
                  std::equal(root.begin(), root.end(), folder.begin());
    for (const std::string& part : folder) {
        // "." and ".." may lead anywhere; a part with a trailing dot or blank names another
        // folder than it seems to.
        if (part == "." || part == ".." || part.back() == '.' || part.back() == ' ') inside = false;
    }
    // A colon after the drive's names a stream of a file, not a folder.
    for (std::size_t i = 1; i < folder.size(); ++i) {
        if (folder[i].find(':') != std::string::npos) inside = false;
    }
    // A path that does not begin with a drive letter (\\server\share, \\?\C:\...) is never
    // the Program Files folder that Windows Installer names.
    if (installFolder.size() < 3 || installFolder[1] != ':') inside = false;
    if (inside) return std::nullopt;
    if (programFiles.empty()) {
        return "INSTALLFOLDER is " + Quoted(installFolder) +
               " but the Program Files folder is not known, so it cannot be checked" + reason;
    }
    return "INSTALLFOLDER is " + Quoted(installFolder) + " but must be a folder inside " +
           std::string(programFiles) + reason;
}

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
        } else if (const std::optional<std::string> value =
                       (rule.keep != nullptr ? rule.keep : rule.check)(earlierValue)) {
            result.text.append(" ").append(option).append(*value);
            result.decisions.push_back(option + *value +
                                       ", kept from the command line already there (" +
                                       std::string(rule.property) + " not given).");
        } else {
            result.decisions.push_back(option + " none: the command line already there has " +
                                       Quoted(earlierValue) + ", which is not " +
                                       (rule.keep != nullptr ? rule.keptExpected : rule.expected) +
                                       "; " + usesDefault);
        }
    }
    return result;
}

}  // namespace dozewarden::installer
