#include "window/GuardWindow.h"

#include <utility>

#include "entries/GuardTexts.h"

namespace dozewarden::win32 {

void GuardWindow::Serve(WindowHandover& handover) {
    WindowWish wish = handover.Take();
    if (wish.settings) {
        settings_ = std::move(*wish.settings);
        texts_ = std::move(*wish.texts);
        window_.SettingsChanged();
        // The change may have rewritten the lines: the wished texts go in again.
        statusApplied_.clear();
        timerApplied_.clear();
    }
    if (wish.status != statusApplied_) {
        window_.SetStatusText(wish.status);
        statusApplied_ = wish.status;
    }
    if (wish.timer != timerApplied_) {
        window_.SetTimerText(wish.timer);
        timerApplied_ = wish.timer;
    }
    if (wish.visible) {
        // A warning that appears is made the topmost window as it shows.
        if (!shownApplied_) {
            window_.Show();
        } else if (wish.topMost && wish.topMostAsks != topMostAsksApplied_) {
            window_.MakeTopMost();
        }
        window_.SetFlashing(wish.flashing);
        handover.Shown(wish.show);
    } else {
        if (!wish.topMost) {
            window_.MakeNotTopMost();
        }
        window_.SetFlashing(wish.flashing);
        window_.Hide();
    }
    shownApplied_ = wish.visible;
    topMostAsksApplied_ = wish.topMostAsks;
    if (const auto failure = window_.WatchWheel(wish.wheel)) {
        if (!wheelWritten_) {
            wheelWritten_ = true;
            eventLog_.WriteEventLogEntry(WheelUnwatchedText(*failure), kEntryWarning,
                                         kEventWatchWeakened);
        }
    }
}

}  // namespace dozewarden::win32
