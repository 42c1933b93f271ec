#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

// Where the user's own stored settings live, under HKEY_CURRENT_USER.
inline constexpr std::string_view kSettingsSubkey = "software\\tallowmere\\dzw";

// Where policy keeps the same values: under HKEY_CURRENT_USER (user policy) and under
// HKEY_LOCAL_MACHINE (computer policy). Standard users can read but not write either.
inline constexpr std::string_view kPolicySubkey = "Software\\Policies\\Tallowmere\\Dozewarden";

// Names of the stored values, in the order they are read and applied.
inline constexpr std::array<std::string_view, 14> kStoredValueNames = {
    "IDLESECONDS",      "IdleWarningSeconds", "TimeOutAction",    "TimeOutWarningCaption",
    "TimeOutWarningMessage", "BodyBackColor", "BodyForeColor",    "BotLineBackColor",
    "BotLineForeColor", "TopLineBackColor",   "TopLineForeColor", "IgnoreWhileDisplayRequired",
    "WaitForFirstInput", "IgnoreInjectedInput",
};

// Values read from the two policy keys only, never from the user's own key: each can
// leave a session unguarded, so only an administrator may set them. The lists are
// REG_MULTI_SZ.
inline constexpr std::array<std::string_view, 3> kPolicyOnlyValueNames = {
    "ExemptGroups",
    "HoldOffPrograms",
    "HoldOffLimitSeconds",
};

// Reads one stored value as text; a value that is missing or unreadable reads as "".
class StoredValueReader {
public:
    virtual ~StoredValueReader() = default;
    virtual std::string ReadValue(std::string_view valueName) = 0;
    // A list value's entries, trimmed, without empty ones; none when missing or unreadable.
    virtual std::vector<std::string> ReadList(std::string_view /*valueName*/) { return {}; }
};

// Lets the stored values that count as set override the settings.
void ApplyStoredSettings(StoredValueReader& reader, Settings& settings);

// As above, and marks each field a stored value set as coming from the registry.
void ApplyStoredSettings(StoredValueReader& reader, Settings& settings, SettingsSources& sources);

// As above, marking each field a stored value set as coming from source.
void ApplyStoredSettings(StoredValueReader& reader, SettingSource source, Settings& settings,
                         SettingsSources& sources);

// The three places stored values come from, in the order they are applied; a value in a
// later one wins, so computer policy has the last word and the user's own key counts only
// for what no policy sets.
struct StoredSettingsLayers {
    StoredValueReader& userKey;         // kSettingsSubkey under HKEY_CURRENT_USER
    StoredValueReader& userPolicy;      // kPolicySubkey under HKEY_CURRENT_USER
    StoredValueReader& computerPolicy;  // kPolicySubkey under HKEY_LOCAL_MACHINE
};

// Lets the policy-only values of one policy key that count as set override the settings:
// a list with at least one entry, a cap of 0 to 2147483647 seconds (as IDLESECONDS is
// read otherwise).
void ApplyPolicyOnlySettings(StoredValueReader& reader, SettingSource source, Settings& settings,
                             SettingsSources& sources);

// Applies the user's key, then user policy, then computer policy, each by the same rules;
// the policy-only values come from the two policy keys alone.
void ApplyStoredSettings(const StoredSettingsLayers& layers, Settings& settings,
                         SettingsSources& sources);

// RRGGBB text to the colour literal "&H" + BBGGRR; "&H000000" unless six characters.
std::string ConvertRgbText(std::string_view text);

}  // namespace dozewarden
