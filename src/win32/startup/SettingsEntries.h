#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eventlog/EventLog.h"
#include "idle/MonitorParts.h"
#include "settings/SettingsLayers.h"

namespace dozewarden::win32 {

// The settings entries after a change, with the warnings that come with them: at most one
// a minute (SettingsEntryPace), a held one when its minute is over, and each value that
// cannot be used said once until it changes (ChangeWarnings). The start's entries are the
// start's own.
class SettingsEntries {
public:
    // entryText: the settings entry for a change that covers changes changes.
    SettingsEntries(Clock& clock, EventLog& eventLog, std::function<std::string(int)> entryText)
        : clock_(clock), eventLog_(eventLog), entryText_(std::move(entryText)) {}

    // The warnings the start wrote after its settings entry.
    void Started(const std::vector<EntryNote>& written) { warnings_.Started(written); }
    // The warnings that come with the settings now in effect.
    void SetWarnings(std::vector<EntryNote> warnings) { current_ = std::move(warnings); }
    // The settings in effect changed: their entry now, or when the minute is over.
    void Changed();
    // Milliseconds from now until a held entry is due; empty when none is held.
    std::optional<std::uint64_t> DueInMs(std::uint64_t now) const { return pace_.DueInMs(now); }
    // Writes a held entry that is due by now.
    void WriteDue();

private:
    void Write(int changes);

    Clock& clock_;
    EventLog& eventLog_;
    std::function<std::string(int)> entryText_;
    SettingsEntryPace pace_;
    ChangeWarnings warnings_;
    std::vector<EntryNote> current_;
};

}  // namespace dozewarden::win32
