#include "settings/StoredSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "settings/Text.h"

namespace dozewarden {

namespace {

enum class StoredKind {
    kSeconds,  // taken when longer than one character, if it is a 32-bit number
    kText,     // taken as it is when longer than one character
    kColour,   // RRGGBB, taken when exactly six characters
};

// The setting a stored value goes to; exactly one of the two members is set.
struct StoredTarget {
    StoredKind kind;
    std::int64_t Settings::*seconds = nullptr;
    std::string Settings::*text = nullptr;
};

// Targets of the values of kStoredValueNames, in the same order.
constexpr std::array<StoredTarget, kStoredValueNames.size()> kStoredTargets = {{
    {StoredKind::kSeconds, &Settings::TimeoutSeconds},        // IDLESECONDS
    {StoredKind::kSeconds, &Settings::WarningSeconds},        // IdleWarningSeconds
    {StoredKind::kText, nullptr, &Settings::TimeoutAction},   // TimeOutAction
    {StoredKind::kText, nullptr, &Settings::WarningCaption},  // TimeOutWarningCaption
    {StoredKind::kText, nullptr, &Settings::WarningMessage},  // TimeOutWarningMessage
    {StoredKind::kColour, nullptr, &Settings::BodyBackColor},
    {StoredKind::kColour, nullptr, &Settings::BodyForeColor},
    {StoredKind::kColour, nullptr, &Settings::BotLineBackColor},
    {StoredKind::kColour, nullptr, &Settings::BotLineForeColor},
    {StoredKind::kColour, nullptr, &Settings::TopLineBackColor},
    {StoredKind::kColour, nullptr, &Settings::TopLineForeColor},
}};

void ApplyStoredValue(const StoredTarget& target, std::string value, Settings& settings) {
    const std::size_t length = CharacterCount(value);
    switch (target.kind) {
        case StoredKind::kSeconds:
            if (length > 1) {
                if (const auto number = TextToNumber(value)) settings.*target.seconds = *number;
            }
            break;
        case StoredKind::kText:
            if (length > 1) settings.*target.text = std::move(value);
            break;
        case StoredKind::kColour:
            if (length == 6) settings.*target.text = ConvertRgbText(value);
            break;
    }
}

}  // namespace

void ApplyStoredSettings(StoredValueReader& reader, Settings& settings) {
    for (std::size_t i = 0; i < kStoredValueNames.size(); ++i) {
        ApplyStoredValue(kStoredTargets[i], Trim(reader.ReadValue(kStoredValueNames[i])), settings);
    }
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
