#include "customaction/RunOptions.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace dozewarden::installer {

namespace {

constexpr std::array<std::string_view, 5> kActionWords = {"lock", "logout", "reboot", "shutdown",
                                                          "nothing"};

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Each check returns the value as it goes into the command line, or nothing when the
// value cannot be used. Only letters, digits and '-' ever pass, so no value can end an
// option early or add another one.

std::optional<std::string> ActionWord(std::string_view value) {
    std::string lower = ToLowerAscii(value);
    for (std::string_view word : kActionWords) {
        if (lower == word) return lower;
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
    std::string lower = ToLowerAscii(value);
    if (lower == "true" || lower == "false") return lower;
    return std::nullopt;
}

struct OptionRule {
    std::string_view property;
    std::string_view key;
    std::string OptionProperties::*field;
    std::optional<std::string> (*check)(std::string_view);
    std::string_view expected;
};

const std::array<OptionRule, 4> kRules = {{
    {"IDLEACTION", "L", &OptionProperties::idleAction, &ActionWord,
     "lock, logout, reboot, shutdown or nothing"},
    {"TIMEOUT", "T", &OptionProperties::timeout, &WholeSeconds,
     "a whole number of seconds from -2147483648 to 2147483647"},
    {"WARNING", "I", &OptionProperties::warning, &WholeSeconds,
     "a whole number of seconds from -2147483648 to 2147483647"},
    {"HIDE", "S", &OptionProperties::hide, &TrueOrFalse, "true or false"},
}};

}  // namespace

OptionProperties OptionsOfRunCommand(std::string_view runCommand) {
    std::string_view rest = runCommand;
    if (!rest.empty() && rest.front() == '"') {
        const auto closing = rest.find('"', 1);
        rest = closing == std::string_view::npos ? std::string_view{} : rest.substr(closing + 1);
    } else {
        std::size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        rest.remove_prefix(end);
    }

    OptionProperties options;
    while (!rest.empty()) {
        std::size_t start = 0;
        while (start < rest.size() && IsBlank(rest[start])) ++start;
        std::size_t end = start;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        const std::string_view piece = rest.substr(start, end - start);
        rest.remove_prefix(end);

        const auto colon = piece.find(':');
        if (colon == std::string_view::npos) continue;
        for (const OptionRule& rule : kRules) {
            if (piece.substr(0, colon) == rule.key) {
                options.*rule.field = std::string(piece.substr(colon + 1));
            }
        }
    }
    return options;
}

RunOptions ComposeRunOptions(const OptionProperties& given, const OptionProperties& earlier) {
    RunOptions result;
    for (const OptionRule& rule : kRules) {
        const std::string& givenValue = given.*rule.field;
        std::optional<std::string> value;
        if (!givenValue.empty()) {
            value = rule.check(givenValue);
            if (!value) {
                std::string error(rule.property);
                error.append(" is \"").append(givenValue).append("\" but must be ");
                result.errors.push_back(error.append(rule.expected).append("."));
                continue;
            }
        } else if (!(earlier.*rule.field).empty()) {
            value = rule.check(earlier.*rule.field);
        }
        if (value) {
            result.text.append(" ").append(rule.key).append(":").append(*value);
        }
    }
    return result;
}

}  // namespace dozewarden::installer
