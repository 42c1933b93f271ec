#pragma once

#include <cstdint>
#include <string>

#include "eventlog/EventLog.h"

namespace dozewarden::win32 {

// Writes one entry with the text as its only insertion string under the source
// "Dozewarden"; the source is registered for this entry only. True when written.
bool WriteEventLogEntry(const std::string& text, std::int32_t entryType, std::int32_t eventId);

class WindowsEventLog final : public EventLog {
public:
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override;
};

}  // namespace dozewarden::win32
