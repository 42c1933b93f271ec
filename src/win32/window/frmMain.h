#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Handles.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "window/IdleMonitor.h"
#include "window/WindowColours.h"

namespace dozewarden::win32 {

// Class name of the warning window, by which tools and tests find it.
inline constexpr wchar_t kWarningWindowClass[] = L"DozewardenWarning";
// Control identifiers of its labels: top line, body and bottom line.
inline constexpr int kLabel1Id = 101;
inline constexpr int kStatusId = 102;
inline constexpr int kTimerId = 103;
// Timer identifiers: the idle check every second, the flashing every half second.
inline constexpr UINT_PTR tmrCheckIt = 1;
inline constexpr UINT_PTR tmrFlash = 2;

// What the window hands on to the program: its check timer and the wheel's raw input.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void OnCheckTimer() = 0;
    virtual void OnWheelTurned() = 0;
};

// How loading the window went: the failure that leaves no window, or the steps that
// failed but leave a working one.
struct WindowLoad {
    std::optional<CallFailure> failure;
    std::vector<CallFailure> weakened;
};

// The program's only window: hidden while the user is active, shown on top and
// flashing during the warning. It owns the two timers that drive the program.
class frmMain final : public WarningWindow {
public:
    frmMain(const Settings& settings, WindowEvents& events);
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;
    ~frmMain() override;

    // Creates the hidden window and runs its load sequence: colours and texts.
    WindowLoad Load(HINSTANCE instance);
    // tmrCheckIt, once a second from now on.
    std::optional<CallFailure> StartCheckTimer();
    // Raw input of the mouse, so that wheel turns reach the program.
    std::optional<CallFailure> WatchWheel();

    HWND Handle() const { return window_.Get(); }

    void SetStatusText(const std::string& text) override;
    void SetTimerText(const std::string& text) override;
    void Show() override;
    void Hide() override;
    void SetFlashing(bool enabled) override;
    void MakeTopMost() override;
    void MakeNotTopMost() override;

private:
    struct Label {
        HWND handle = nullptr;
        LabelColours colours;
        std::string text;
        bool written = true;  // the control shows text
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls(HINSTANCE instance, int dpi);
    void ApplySettings();
    void Flash();
    void OnRawInput(LPARAM lParam);
    LRESULT OnColorStatic(HDC dc, HWND control);
    HBRUSH BrushFor(ColourNumber colour);
    void SetLabelText(Label& label, const std::string& text);
    void WriteLabelText(Label& label);
    void SetLabelColours(Label& label, LabelColours colours);

    const Settings& settings_;
    WindowEvents& events_;

    WindowColours colours_;
    int FlashPhase = 0;

    // Declared before the window so that they outlive it.
    std::vector<std::pair<ColourNumber, UniqueBrush>> brushes_;
    UniqueFont captionFont_;
    UniqueFont statusFont_;
    UniqueFont timerFont_;

    UniqueWindow window_;
    Label Label1;
    Label lblStatus;
    Label lblTimer;

    // What the window was last told, so that a check that changes nothing costs no call.
    bool visible_ = false;
    bool topMost_ = false;
    bool flashing_ = false;
    // Set while the program itself destroys the window; only then is WM_NCDESTROY real.
    bool destroying_ = false;
};

}  // namespace dozewarden::win32
