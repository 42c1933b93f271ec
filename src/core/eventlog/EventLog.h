#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

inline constexpr std::int32_t kEventStarted = 1000;
inline constexpr std::int32_t kEventSettings = 1001;
inline constexpr std::int32_t kEventLoggedOff = 1020;
inline constexpr std::int32_t kEventLocked = 1021;
inline constexpr std::int32_t kEventRebooted = 1022;
inline constexpr std::int32_t kEventShutDown = 1023;

inline constexpr std::int32_t kEntryInformation = 4;

// Writes entries under the program's event source.
class EventLog {
public:
    virtual ~EventLog() = default;
    // True when the entry was written.
    virtual bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                                    std::int32_t eventId) = 0;
};

// Keeps 1 (error), 2 (warning) and 4 (information); anything else becomes 0 (success).
std::int32_t NormaliseEntryType(std::int32_t entryType);

// Text of the entry written at start.
std::string StartEntryText(std::int64_t timeoutSeconds);

// Text of the entry written right after the start entry: a heading line, an empty
// line, then one line per setting, "Name=value (source)", lines ending in CR LF.
// Numbers and true/false stand as they are; texts and colours (as held, decimal or
// "&H" + BBGGRR) stand in double quotes with JSON escapes, so blanks, quotes and
// control characters stay visible and the source is always the last "(...)".
std::string SettingsEntryText(const Settings& settings, const SettingsSources& sources);

// Why a settings entry is written.
enum class SettingsOccasion {
    kStart,          // at start, right after the start entry
    kPolicyChanged,  // the stored values or policy changed while the program runs
};

// As above, with a heading that names the Windows session the settings guard and the
// occasion of the entry.
std::string SettingsEntryText(const Settings& settings, const SettingsSources& sources,
                              std::uint32_t sessionId,
                              SettingsOccasion occasion = SettingsOccasion::kStart);

// Text of the entry written before a timeout action; the ending names the action.
std::string ActionEntryText(std::string_view dateTimeText, std::int32_t seconds,
                            std::string_view ending);

}  // namespace dozewarden
