#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/OwnerWindowProc.h"
#include "idle/IdleMonitor.h"
#include "language/ShownTexts.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "window/MonitorSource.h"
#include "window/SystemMonitors.h"
#include "window/WarningScreens.h"
#include "window/WindowColours.h"

namespace dozewarden::win32 {

// Class name of the program's own window, which is never shown.
inline constexpr wchar_t kMainWindowClass[] = L"DozewardenMain";
// Timer identifier: the flashing every half second. The checks have a timer of their own
// on their own thread.
inline constexpr UINT_PTR tmrFlash = 2;

// What the window hands on to the program, on the window's thread: the wheel's raw input
// and what Windows tells its windows about the session.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void OnWheelTurned() = 0;
    // The answer may have changed early: back from sleep, the displays changed.
    virtual void OnWake() = 0;
    // The session was unlocked or connected to: someone came back, perhaps without a key
    // or a button (a face, a saved connection). Any program can send the message.
    virtual void OnSessionReturn() = 0;
    // A timer could not be set; the window does without (the flashing, here).
    virtual void OnTimerFailed(const CallFailure& failure) = 0;
};

// How loading the window went: the failure that leaves no window, or the steps that
// failed but leave a working one.
struct WindowLoad {
    std::optional<CallFailure> failure;
    std::vector<CallFailure> weakened;
};

// The program's window: the one the rest of the program talks to, on the window's thread.
// It owns the flashing timer and receives the wheel's raw input and the news of changed
// displays and of the session; it is never shown itself. The warning it is told to show appears
// on every monitor (WarningScreens), centred there at that monitor's DPI, and flashes
// on all of them in step.
class frmMain final : public WarningWindow {
public:
    // monitors: where the screens are; by default as Windows reports them. texts: the
    // window's texts in the user's language; without them English and the settings'
    // caption as it stands.
    frmMain(const Settings& settings, WindowEvents& events, MonitorSource* monitors = nullptr,
            const ShownTexts* texts = nullptr);
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;
    ~frmMain() override;

    // Creates the hidden window and the warnings (hidden) for the monitors there are,
    // and runs the load sequence: colours and texts.
    WindowLoad Load(HINSTANCE instance);
    // Session unlocks and reconnections, which wake the checks.
    std::optional<CallFailure> WatchSessionChanges();
    // Raw input of the mouse on or off, so that wheel turns reach the program.
    std::optional<CallFailure> WatchWheel(bool watch);
    bool WheelWatched() const { return wheelWatched_; }

    HWND Handle() const { return window_.Get(); }
    WarningScreens& Warnings() { return *warnings_; }

    // The settings changed while the program runs: applies them as the load does (the
    // body's load text only while the warning is hidden).
    void SettingsChanged();

    void SetStatusText(const std::string& text) override;
    void SetTimerText(const std::string& text) override;
    void Show() override;
    void Hide() override;
    void SetFlashing(bool enabled) override;
    void MakeTopMost() override;
    void MakeNotTopMost() override;

private:
    friend LRESULT CALLBACK OwnerWindowProc<frmMain>(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void ApplySettings();
    std::string Caption() const;
    std::string LoadText() const;
    void Flash();
    void OnRawInput(LPARAM lParam);

    const Settings& settings_;
    WindowEvents& events_;
    SystemMonitors systemMonitors_;
    MonitorSource& monitors_;
    const ShownTexts* texts_;

    int FlashPhase = 0;

    UniqueWindow window_;
    // Declared after the window: the warnings go first.
    std::optional<WarningScreens> warnings_;

    // What the window was last told, so that a check that changes nothing costs no call.
    bool visible_ = false;
    bool topMost_ = false;
    bool flashing_ = false;
    // Set while the program itself destroys the window; only then is a destroy message real.
    bool destroying_ = false;
    bool sessionNotifications_ = false;
    bool wheelWatched_ = false;
};

}  // namespace dozewarden::win32
