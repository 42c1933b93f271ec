#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entries/GuardTexts.h"

namespace dozewarden::win32 {

// Writes one entry with the text as its only insertion string under the source
// "Dozewarden", as this process's user (ProcessUserSid); the source is registered for
// this entry only. True when written.
bool WriteEventLogEntry(const std::string& text, std::int32_t entryType, std::int32_t eventId);

// As above, with the given user's SID (bytes of a SID; empty: no user).
bool WriteEventLogEntry(const std::string& text, std::int32_t entryType, std::int32_t eventId,
                        const std::vector<std::uint8_t>& userSid);

class WindowsEventLog final : public EventLog {
public:
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override;
};

}  // namespace dozewarden::win32
