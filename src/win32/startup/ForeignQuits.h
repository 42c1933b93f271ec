#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "eventlog/EventLog.h"
#include "idle/MonitorParts.h"
#include "window/WindowWatch.h"

namespace dozewarden::win32 {

// The WM_QUITs of other programs: counted on the window's thread as they come, taken by
// the checks, and reported there at the pace of QuitEntryPace (1008).
class ForeignQuits {
public:
    ForeignQuits(Clock& clock, EventLog& eventLog) : clock_(clock), eventLog_(eventLog) {}

    // The window's thread: one more came. True for the first since the checks last took
    // them: the checks are to be woken once, however many follow.
    bool Count() { return count_.fetch_add(1) == 0; }
    // The checks' thread: the quits counted so far, and the entry when it is due.
    void Take();
    // The entry for the quits held back, when it is due by now.
    void Report();
    // Milliseconds from now until held quits may be reported; empty when none are held.
    std::optional<std::uint64_t> DueInMs(std::uint64_t now) const { return pace_.DueInMs(now); }

private:
    Clock& clock_;
    EventLog& eventLog_;
    std::atomic<std::uint32_t> count_ = 0;
    QuitEntryPace pace_;
};

}  // namespace dozewarden::win32
