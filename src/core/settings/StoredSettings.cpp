#include "settings/StoredSettings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "text/Text.h"

namespace dozewarden {

namespace {

enum class StoredKind {
    kSeconds,  // taken when longer than one character, if it is a 32-bit number
    kText,     // taken as it is when longer than one character
    kColour,   // RRGGBB, taken when exactly six characters
    kSwitch,   // 0 (off) or 1 (on), as REG_DWORD or text; anything else is not taken
};

// The setting a stored value goes to, and its source.
struct StoredTarget {
    StoredKind kind;
    SettingSource SettingsSources::*source;
    std::int64_t Settings::*seconds = nullptr;
    std::string Settings::*text = nullptr;
    bool Settings::*flag = nullptr;
};

// Targets of the values of kStoredValueNames, in the same order; exactly one of seconds,
// text and flag is set.
constexpr std::array<StoredTarget, kStoredValueNames.size()> kStoredTargets = {{
    {.kind = StoredKind::kSeconds,  // IDLESECONDS
     .source = &SettingsSources::TimeoutSeconds,
     .seconds = &Settings::TimeoutSeconds},
    {.kind = StoredKind::kSeconds,  // IdleWarningSeconds
     .source = &SettingsSources::WarningSeconds,
     .seconds = &Settings::WarningSeconds},
    {.kind = StoredKind::kText,  // TimeOutAction
     .source = &SettingsSources::TimeoutAction,
     .text = &Settings::TimeoutAction},
    {.kind = StoredKind::kText,  // TimeOutWarningCaption
     .source = &SettingsSources::WarningCaption,
     .text = &Settings::WarningCaption},
    {.kind = StoredKind::kText,  // TimeOutWarningMessage
     .source = &SettingsSources::WarningMessage,
     .text = &Settings::WarningMessage},
    {.kind = StoredKind::kColour,
     .source = &SettingsSources::BodyBackColor,
     .text = &Settings::BodyBackColor},
    {.kind = StoredKind::kColour,
     .source = &SettingsSources::BodyForeColor,
     .text = &Settings::BodyForeColor},
    {.kind = StoredKind::kColour,
     .source = &SettingsSources::BotLineBackColor,
     .text = &Settings::BotLineBackColor},
    {.kind = StoredKind::kColour,
     .source = &SettingsSources::BotLineForeColor,
     .text = &Settings::BotLineForeColor},
    {.kind = StoredKind::kColour,
     .source = &SettingsSources::TopLineBackColor,
     .text = &Settings::TopLineBackColor},
    {.kind = StoredKind::kColour,
     .source = &SettingsSources::TopLineForeColor,
     .text = &Settings::TopLineForeColor},
    {.kind = StoredKind::kSwitch,
     .source = &SettingsSources::IgnoreWhileDisplayRequired,
     .flag = &Settings::IgnoreWhileDisplayRequired},
    {.kind = StoredKind::kSwitch,
     .source = &SettingsSources::WaitForFirstInput,
     .flag = &Settings::WaitForFirstInput},
    {.kind = StoredKind::kSwitch,
     .source = &SettingsSources::IgnoreInjectedInput,
     .flag = &Settings::IgnoreInjectedInput},
}};

// True when the value counts as set and so was stored in the settings.
bool ApplyStoredValue(const StoredTarget& target, std::string value, Settings& settings) {
    const std::size_t length = CharacterCount(value);
    switch (target.kind) {
        case StoredKind::kSeconds:
            if (length > 1) {
                if (const auto number = TextToNumber(value)) {
                    settings.*target.seconds = *number;
                    return true;
                }
            }
            return false;
        case StoredKind::kText:
            if (length > 1) {
                settings.*target.text = std::move(value);
                return true;
            }
            return false;
        case StoredKind::kColour:
            if (length == 6) {
                settings.*target.text = ConvertRgbText(value);
                return true;
            }
            return false;
        case StoredKind::kSwitch:
            // A REG_DWORD reads as "&h00000001"; a text "1" or "0" serves as well.
            if (const auto number = TextToNumber(value); number && (*number == 0 || *number == 1)) {
                settings.*target.flag = *number == 1;
                return true;
            }
            return false;
    }
    return false;
}

}  // namespace

void ApplyStoredSettings(StoredValueReader& reader, Settings& settings) {
    SettingsSources unused;
    ApplyStoredSettings(reader, settings, unused);
}

void ApplyStoredSettings(StoredValueReader& reader, Settings& settings, SettingsSources& sources) {
    ApplyStoredSettings(reader, SettingSource::kRegistry, settings, sources);
}

void ApplyStoredSettings(StoredValueReader& reader, SettingSource source, Settings& settings,
                         SettingsSources& sources) {
    for (std::size_t i = 0; i < kStoredValueNames.size(); ++i) {
        const StoredTarget& target = kStoredTargets[i];
        if (ApplyStoredValue(target, Trim(reader.ReadValue(kStoredValueNames[i])), settings)) {
            sources.*target.source = source;
        }
    }
}

std::vector<PolicyValueFault> ApplyPolicyOnlySettings(StoredValueReader& reader,
                                                      SettingSource source, Settings& settings,
                                                      SettingsSources& sources) {
    std::vector<PolicyValueFault> faults;
    const auto applyList = [&](std::string_view name, std::vector<std::string> Settings::*field,
                               SettingSource SettingsSources::*fieldSource) {
        StoredList list = reader.ReadCheckedList(name);
        if (list.fault != StoredFault::kNone) {
            faults.push_back({.valueName = name, .source = source, .fault = list.fault,
                              .type = list.type, .text = {}, .number = {}});
            return;
        }
        if (!list.entries.empty()) {
            settings.*field = std::move(list.entries);
            sources.*fieldSource = source;
        }
    };
    applyList("ExemptGroups", &Settings::ExemptGroups, &SettingsSources::ExemptGroups);
    applyList("HoldOffPrograms", &Settings::HoldOffPrograms, &SettingsSources::HoldOffPrograms);

    StoredText read = reader.ReadCheckedValue("HoldOffLimitSeconds");
    const std::string cap = Trim(read.text);
    std::optional<std::int64_t> seconds;
    PolicyValueFault fault{.valueName = "HoldOffLimitSeconds", .source = source,
                           .fault = read.fault, .type = read.type, .text = {}, .number = {}};
    if (read.fault == StoredFault::kNone) {
        // As IDLESECONDS: two characters or more (a REG_DWORD always has them); an empty
        // or one-character text counts as not set.
        if (CharacterCount(cap) <= 1) return faults;
        seconds = TextToNumber(cap);
        if (seconds && *seconds >= 0) {
            settings.HoldOffLimitSeconds = *seconds;
            sources.HoldOffLimitSeconds = source;
            return faults;
        }
        fault.text = cap;
        fault.number = seconds;
    }
    // Set, but not as a cap: the shortest one, never "no cap".
    settings.HoldOffLimitSeconds = kShortestHoldOffLimitSeconds;
    sources.HoldOffLimitSeconds = source;
    faults.push_back(std::move(fault));
    return faults;
}

std::vector<PolicyValueFault> ApplyStoredSettings(const StoredSettingsLayers& layers,
                                                  Settings& settings, SettingsSources& sources) {
    ApplyStoredSettings(layers.userKey, SettingSource::kRegistry, settings, sources);
    ApplyStoredSettings(layers.userPolicy, SettingSource::kUserPolicy, settings, sources);
    ApplyStoredSettings(layers.computerPolicy, SettingSource::kComputerPolicy, settings, sources);
    std::vector<PolicyValueFault> faults = ApplyPolicyOnlySettings(
        layers.userPolicy, SettingSource::kUserPolicy, settings, sources);
    for (PolicyValueFault& fault : ApplyPolicyOnlySettings(
             layers.computerPolicy, SettingSource::kComputerPolicy, settings, sources)) {
        faults.push_back(std::move(fault));
    }
    return faults;
}

std::string ConvertRgbText(std::string_view text) {
    const std::string rgb = ToUpper(Trim(text));
    const std::vector<std::size_t> at = CharacterBoundaries(rgb);
    if (at.size() - 1 != 6) return "&H000000";
    // Characters 5-6, 3-4 and 1-2 of RRGGBB, taken whole so the text stays UTF-8.
    const auto pair = [&](std::size_t first) {
        return std::string_view(rgb).substr(at[first], at[first + 2] - at[first]);
    };
    std::string result = "&H";
    result += pair(4);
    result += pair(2);
    result += pair(0);
    return result;
}

}  // namespace dozewarden
