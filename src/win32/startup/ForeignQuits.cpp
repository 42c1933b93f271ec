#include "startup/ForeignQuits.h"

#include "entries/GuardTexts.h"

namespace dozewarden::win32 {

void ForeignQuits::Take() {
    pace_.Note(count_.exchange(0), clock_.NowMilliseconds());
    Report();
}

void ForeignQuits::Report() {
    const std::uint64_t now = clock_.NowMilliseconds();
    if (const auto due = pace_.TakeDue(now)) {
        eventLog_.WriteEventLogEntry(ForeignQuitsText(due->count, (now - due->since) / 1000),
                                     kEntryWarning, kEventForeignQuits);
    }
}

}  // namespace dozewarden::win32
