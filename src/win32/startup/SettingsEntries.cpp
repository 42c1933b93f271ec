#include "startup/SettingsEntries.h"

namespace dozewarden::win32 {

void SettingsEntries::Changed() {
    if (pace_.Changed(clock_.NowMilliseconds())) {
        Write(1);
    }
}

void SettingsEntries::WriteDue() {
    if (const int changes = pace_.TakeDue(clock_.NowMilliseconds())) {
        Write(changes);
    }
}

void SettingsEntries::Write(int changes) {
    eventLog_.WriteEventLogEntry(entryText_(changes), kEntryInformation, kEventSettings);
    for (const EntryNote& warning : warnings_.ToWrite(current_)) {
        eventLog_.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
}

}  // namespace dozewarden::win32
