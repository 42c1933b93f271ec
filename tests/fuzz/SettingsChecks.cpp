#include "SettingsChecks.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Utf8Check.h"
#include "entries/GuardTexts.h"
#include "window/WindowColours.h"

namespace dozewarden::fuzz {

namespace {

void Fail(std::string_view what, std::string_view input, bool showInput) {
    std::fprintf(stderr, "Broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
    if (showInput) {
        std::fprintf(stderr, "Input (%zu bytes): \"", input.size());
        for (const char c : input) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
                std::fputc(c, stderr);
            } else {
                std::fprintf(stderr, "\\x%02X", byte);
            }
        }
        std::fprintf(stderr, "\"\n");
    }
    std::abort();
}

bool FitsIn32Bits(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

struct TextField {
    std::string_view name;
    std::string Settings::*text;
    SettingSource SettingsSources::*source;  // nullptr: start-up sets it from no option
};

constexpr std::array<TextField, 10> kTextFields = {{
    {"TimeoutAction", &Settings::TimeoutAction, &SettingsSources::TimeoutAction},
    {"WarningMessage", &Settings::WarningMessage, &SettingsSources::WarningMessage},
    {"WarningCaption", &Settings::WarningCaption, &SettingsSources::WarningCaption},
    {"ComputerName", &Settings::ComputerName, nullptr},
    {"BodyBackColor", &Settings::BodyBackColor, &SettingsSources::BodyBackColor},
    {"BodyForeColor", &Settings::BodyForeColor, &SettingsSources::BodyForeColor},
    {"BotLineBackColor", &Settings::BotLineBackColor, &SettingsSources::BotLineBackColor},
    {"BotLineForeColor", &Settings::BotLineForeColor, &SettingsSources::BotLineForeColor},
    {"TopLineBackColor", &Settings::TopLineBackColor, &SettingsSources::TopLineBackColor},
    {"TopLineForeColor", &Settings::TopLineForeColor, &SettingsSources::TopLineForeColor},
}};

void CheckDefaultsKept(const Settings& settings, const SettingsSources& sources) {
    const Settings defaults;
    constexpr SettingSource kDefault = SettingSource::kDefault;
    if (sources.TimeoutSeconds == kDefault) {
        Require(settings.TimeoutSeconds == defaults.TimeoutSeconds, "TimeoutSeconds left default");
    }
    if (sources.WarningSeconds == kDefault) {
        Require(settings.WarningSeconds == defaults.WarningSeconds, "WarningSeconds left default");
    }
    if (sources.HideFromTaskList == kDefault) {
        Require(settings.HideFromTaskList == defaults.HideFromTaskList,
                "HideFromTaskList left default");
    }
    if (sources.IgnoreWhileDisplayRequired == kDefault) {
        Require(!settings.IgnoreWhileDisplayRequired, "IgnoreWhileDisplayRequired left default");
    }
    if (sources.WaitForFirstInput == kDefault) {
        Require(!settings.WaitForFirstInput, "WaitForFirstInput left default");
    }
    if (sources.IgnoreInjectedInput == kDefault) {
        Require(!settings.IgnoreInjectedInput, "IgnoreInjectedInput left default");
    }
    for (const TextField& field : kTextFields) {
        if (field.source != nullptr && sources.*field.source == kDefault) {
            if (settings.*field.text != defaults.*field.text) {
                Require(false, std::string(field.name) + " holds its default");
            }
        }
    }
}

// The entry's lines, as split at each CR LF.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 2);
    }
}

void CheckSettingsEntry(const Settings& settings, const SettingsSources& sources,
                        TextCheck textCheck) {
    const std::string entry = SettingsEntryText(settings, sources);
    if (textCheck == TextCheck::kValidUtf8) {
        Require(IsValidUtf8(entry), "settings entry is valid UTF-8");
    }
    const std::vector<std::string_view> lines = Lines(entry);
    // A heading, an empty line, then the eighteen settings in their order.
    const std::array<SettingSource, 18> lineSources = {
        sources.TimeoutSeconds,   sources.WarningSeconds,   sources.TimeoutAction,
        sources.WarningMessage,   sources.WarningCaption,   sources.HideFromTaskList,
        sources.BodyBackColor,    sources.BodyForeColor,    sources.BotLineBackColor,
        sources.BotLineForeColor, sources.TopLineBackColor, sources.TopLineForeColor,
        sources.IgnoreWhileDisplayRequired, sources.WaitForFirstInput,
        sources.IgnoreInjectedInput, sources.ExemptGroups, sources.HoldOffPrograms,
        sources.HoldOffLimitSeconds,
    };
    Require(lines.size() == 2 + lineSources.size(), "settings entry has one line per setting");
    Require(lines[1].empty(), "settings entry has an empty line after the heading");
    for (std::size_t i = 0; i < lineSources.size(); ++i) {
        const std::string_view line = lines[2 + i];
        const std::string ending = " (" + std::string(SourceName(lineSources[i])) + ")";
        Require(line.ends_with(ending), "settings entry line ends with its source");
        for (const char c : line) {
            Require(static_cast<unsigned char>(c) >= 0x20, "settings entry escapes control bytes");
        }
    }
}

void CheckColours(const Settings& settings) {
    const WindowColours colours = ColoursFromSettings(settings);
    for (const LabelColours& label : {colours.topLine, colours.body, colours.bottomLine}) {
        Require(label.text <= 0xFFFFFFU && label.back <= 0xFFFFFFU, "colours are 24-bit");
    }
}

}  // namespace

void Require(bool condition, std::string_view what) {
    if (!condition) Fail(what, {}, false);
}

void Require(bool condition, std::string_view what, std::string_view input) {
    if (!condition) Fail(what, input, true);
}

void CheckSettings(const Settings& settings, const SettingsSources& sources, TextCheck textCheck) {
    Require(FitsIn32Bits(settings.TimeoutSeconds), "TimeoutSeconds fits in 32 bits");
    Require(FitsIn32Bits(settings.WarningSeconds), "WarningSeconds fits in 32 bits");
    Require(FitsIn32Bits(settings.HoldOffLimitSeconds) && settings.HoldOffLimitSeconds >= 0,
            "HoldOffLimitSeconds is 0 to 2147483647");
    for (const auto* list : {&settings.ExemptGroups, &settings.HoldOffPrograms}) {
        for (const std::string& entry : *list) {
            Require(!entry.empty() && entry.front() != ' ' && entry.back() != ' ',
                    "a list entry is trimmed and not empty");
            Require(textCheck != TextCheck::kValidUtf8 || IsValidUtf8(entry),
                    "a list entry is valid UTF-8");
        }
    }
    if (textCheck == TextCheck::kValidUtf8) {
        for (const TextField& field : kTextFields) {
            if (!IsValidUtf8(settings.*field.text)) {
                Require(false, std::string(field.name) + " is valid UTF-8");
            }
        }
    }
    CheckDefaultsKept(settings, sources);
    CheckColours(settings);
    CheckSettingsEntry(settings, sources, textCheck);
}

}  // namespace dozewarden::fuzz
