#pragma once

#include <array>
#include <string>
#include <string_view>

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

// Reads one stored value as text; a value that is missing or unreadable reads as "".
class StoredValueReader {
public:
    virtual ~StoredValueReader() = default;
    virtual std::string ReadValue(std::string_view valueName) = 0;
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

// Applies the user's key, then user policy, then computer policy, each by the same rules.
void ApplyStoredSettings(const StoredSettingsLayers& layers, Settings& settings,
                         SettingsSources& sources);

// RRGGBB text to the colour literal "&H" + BBGGRR; "&H000000" unless six characters.
std::string ConvertRgbText(std::string_view text);

}  // namespace dozewarden
