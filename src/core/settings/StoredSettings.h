#pragma once

#include <array>
#include <string>
#include <string_view>

#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

// Where the stored settings live, under HKEY_CURRENT_USER.
inline constexpr std::string_view kSettingsSubkey = "software\\tallowmere\\dzw";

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

// RRGGBB text to the colour literal "&H" + BBGGRR; "&H000000" unless six characters.
std::string ConvertRgbText(std::string_view text);

}  // namespace dozewarden
