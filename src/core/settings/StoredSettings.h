#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// Why a value that is there could not be read as what it is meant to hold.
enum class StoredFault {
    kNone,       // read (or not there at all)
    kTooLong,    // longer than the longest value of its kind that is read
    kWrongType,  // of a registry type that holds no such value
};

// A value read with what was wrong with it. type is the registry type of a value of
// another type than expected (kRegDword, ...), 0 otherwise.
struct StoredText {
    std::string text;
    StoredFault fault = StoredFault::kNone;
    std::uint32_t type = 0;
};

struct StoredList {
    std::vector<std::string> entries;
    StoredFault fault = StoredFault::kNone;
    std::uint32_t type = 0;
};

// Reads one stored value as text; a value that is missing or unreadable reads as "".
class StoredValueReader {
public:
    virtual ~StoredValueReader() = default;
    virtual std::string ReadValue(std::string_view valueName) = 0;
    // A list value's entries, trimmed, without empty ones; none when missing or unreadable.
    virtual std::vector<std::string> ReadList(std::string_view /*valueName*/) { return {}; }
    // As ReadValue and ReadList, and what kept a value that is there from being read.
    virtual StoredText ReadCheckedValue(std::string_view valueName) {
        return {ReadValue(valueName), StoredFault::kNone, 0};
    }
    virtual StoredList ReadCheckedList(std::string_view valueName) {
        return {ReadList(valueName), StoredFault::kNone, 0};
    }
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

// The shortest and longest cap of a hold that HoldOffLimitSeconds takes (0 is no cap). A
// cap that is set but cannot be used (negative, as a REG_DWORD above the longest reads,
// no number, of another type) is no "no cap": it is taken as the shortest, so that the
// listed programs hold the count for a second at most until it is mended.
inline constexpr std::int64_t kShortestHoldOffLimitSeconds = 1;
inline constexpr std::int64_t kLongestHoldOffLimitSeconds = 2147483647;

// A policy-only value that is there but could not be used as it stands.
struct PolicyValueFault {
    std::string_view valueName;
    SettingSource source = SettingSource::kDefault;  // the policy key it is in
    StoredFault fault = StoredFault::kNone;  // kNone: a cap that is no number or negative
    std::uint32_t type = 0;                  // for kWrongType
    std::string text;                        // the cap as read, for kNone
    std::optional<std::int64_t> number;      // the cap as a number, when it is one

    bool operator==(const PolicyValueFault&) const = default;
};

// Lets the policy-only values of one policy key that count as set override the settings:
// a list with at least one entry, a cap of 0 to 2147483647 seconds (as IDLESECONDS is
// read otherwise). A list too long or of another type counts as not set; a cap that is
// set but cannot be used is the shortest cap. Each such value is one fault.
std::vector<PolicyValueFault> ApplyPolicyOnlySettings(StoredValueReader& reader,
                                                      SettingSource source, Settings& settings,
                                                      SettingsSources& sources);

// Applies the user's key, then user policy, then computer policy, each by the same rules;
// the policy-only values come from the two policy keys alone. Returns the faults of the
// policy-only values, user policy's first.
std::vector<PolicyValueFault> ApplyStoredSettings(const StoredSettingsLayers& layers,
                                                  Settings& settings, SettingsSources& sources);

// RRGGBB text to the colour literal "&H" + BBGGRR; "&H000000" unless six characters.
std::string ConvertRgbText(std::string_view text);

}  // namespace dozewarden
