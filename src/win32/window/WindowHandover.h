#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "idle/IdleMonitor.h"
#include "language/ShownTexts.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "window/WindowWatch.h"

namespace dozewarden::win32 {

// What the checks want the window to show, as its thread is to take it.
struct WindowWish {
    std::string status;
    std::string timer;
    bool visible = false;
    bool flashing = false;
    bool topMost = false;
    // How often the checks asked for the warning above all others: each ask is one more.
    std::uint32_t topMostAsks = 0;
    bool wheel = false;  // the wheel's raw input wanted
    // Changed settings and their texts, handed over once.
    std::optional<Settings> settings;
    std::optional<ShownTexts> texts;
    // Which warning the checks asked for: one more with each show.
    std::uint64_t show = 0;
};

// The hand-over between the checks, which run on a thread of their own, and the window's
// thread, which alone touches the windows. The checks tell it what to show (it is their
// WarningWindow) and never wait for the window: each call only records under a lock
// held for a copy, and Publish wakes the window's thread through an event. The window's
// thread takes the wish under the same short lock and applies it after letting go, so
// no lock is ever held while a window is touched or a message sent. Only a change wakes
// the window's thread: while the user works, or idles far from the warning, a check
// changes nothing it shows or changes one line once a minute. A window thread held up by
// other programs' messages shows the warning late; the checks see that (TakeLate) and go
// on.
class WindowHandover final : public WarningWindow {
public:
    explicit WindowHandover(Clock& clock) : clock_(clock) {}
    WindowHandover(const WindowHandover&) = delete;
    WindowHandover& operator=(const WindowHandover&) = delete;

    // The event that wakes the window's thread; the failed call when it cannot be made.
    std::optional<CallFailure> Create();
    HANDLE Event() const { return event_.Get(); }

    // The checks' side.
    void SetStatusText(const std::string& text) override;
    void SetTimerText(const std::string& text) override;
    void Show() override;
    void Hide() override;
    void SetFlashing(bool enabled) override;
    void MakeTopMost() override;
    void MakeNotTopMost() override;
    void WatchWheel(bool watch);
    void SettingsChanged(const Settings& settings, const ShownTexts& texts);
    // Wakes the window's thread when something it shows changed since the last call.
    void Publish();
    // Once per warning asked for that the window's thread has not shown PaintWatch's
    // time after the ask: the seconds it has waited.
    std::optional<std::uint64_t> TakeLate();

    // The window's thread: what is wanted now (the settings only once), and the report
    // that the warning asked for as show is on screen.
    WindowWish Take();
    void Shown(std::uint64_t show);

private:
    Clock& clock_;
    UniqueKernelHandle event_;
    std::mutex mutex_;
    WindowWish wish_;           // guarded by mutex_
    std::uint64_t shown_ = 0;   // guarded by mutex_: the last warning on screen
    // The checks' thread alone.
    bool changed_ = false;
    PaintWatch paint_;
};

}  // namespace dozewarden::win32
