#pragma once

#include <cstdint>
#include <string>

#include "eventlog/EventLog.h"
#include "language/ShownTexts.h"
#include "settings/Settings.h"
#include "window/WindowHandover.h"
#include "window/frmMain.h"

namespace dozewarden::win32 {

// The window's thread's side of the guard: the window, with its own copies of the settings
// and texts (the checks hand over new ones with every change), and what of the checks'
// wish it has applied, so that only what changed is done again.
class GuardWindow {
public:
    GuardWindow(const Settings& settings, const ShownTexts& texts, WindowEvents& events,
                EventLog& eventLog)
        : settings_(settings), texts_(texts), window_(settings_, events, nullptr, &texts_),
          eventLog_(eventLog) {}
    GuardWindow(const GuardWindow&) = delete;
    GuardWindow& operator=(const GuardWindow&) = delete;

    frmMain& Frame() { return window_; }
    // Applies what the checks wish shown now: the texts first, so that a warning shows
    // with them, then the warning, its flashing and the wheel's raw input (a warning once
    // per run when that cannot be watched).
    void Serve(WindowHandover& handover);

private:
    Settings settings_;
    ShownTexts texts_;
    frmMain window_;
    EventLog& eventLog_;
    // The window's part of the wish it last applied.
    std::uint32_t topMostAsksApplied_ = 0;
    bool shownApplied_ = false;
    std::string statusApplied_;
    std::string timerApplied_;
    bool wheelWritten_ = false;
};

}  // namespace dozewarden::win32
