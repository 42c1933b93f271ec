#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/Handles.h"
#include "eventlog/EventLogWriter.h"
#include "session/WindowsSession.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "window/IdleMonitor.h"
#include "window/SystemClock.h"
#include "window/SystemInput.h"
#include "window/TimeoutAction.h"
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

// The program's only window: hidden while the user is active, shown on top and
// flashing during the warning. It owns the two timers that drive the program.
class frmMain final : public WarningWindow {
public:
    // Creates the hidden window and runs its load sequence: colours, texts, the
    // start entry and the settings entry (which names the sources), and tmrCheckIt
    // running.
    frmMain(HINSTANCE instance, const Settings& settings, const SettingsSources& sources = {});
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;
    ~frmMain() override;

    bool Loaded() const { return static_cast<bool>(window_); }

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
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls(HINSTANCE instance, int dpi);
    void Load();
    void Flash();
    void OnRawInput(LPARAM lParam);
    LRESULT OnColorStatic(HDC dc, HWND control);
    HBRUSH BrushFor(ColourNumber colour);
    void SetLabelText(Label& label, const std::string& text);
    void SetLabelColours(Label& label, LabelColours colours);

    const Settings& settings_;
    const SettingsSources sources_;
    SystemInput input_;
    SystemClock clock_;
    WindowsEventLog eventLog_;
    WindowsSession session_;
    TimeoutActionDispatcher dispatcher_;
    IdleMonitor monitor_;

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
};

}  // namespace dozewarden::win32
