#include "window/frmMain.h"

#include "common/Api.h"
#include "common/OwnerWindowProc.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "language/TextScript.h"
#include "session/SessionChangeCodes.h"
#include "text/Text.h"

namespace dozewarden::win32 {
namespace {

constexpr UINT kFlashIntervalMs = 500;

}  // namespace

frmMain::frmMain(const Settings& settings, WindowEvents& events, MonitorSource* monitors,
                 const ShownTexts* texts)
    : settings_(settings),
      events_(events),
      monitors_(monitors ? *monitors : systemMonitors_),
      texts_(texts) {}

std::string frmMain::Caption() const {
    return texts_ ? texts_->Caption() : settings_.WarningCaption;
}

std::string frmMain::LoadText() const {
    // The same words whatever the action.
    return texts_ ? texts_->LoadText(settings_.TimeoutSeconds)
                  : ShownTexts().LoadText(settings_.TimeoutSeconds);
}

frmMain::~frmMain() {
    // The warnings first, then the window that drives them.
    warnings_.reset();
    if (sessionNotifications_) {
        ::WTSUnRegisterSessionNotification(window_.Get());
    }
    destroying_ = true;
    window_.Reset();
}

WindowLoad frmMain::Load(HINSTANCE instance) {
    WindowLoad load;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &OwnerWindowProc<frmMain>;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kMainWindowClass;
    // A class left registered by an earlier window of this process serves as well.
    if (!Api().RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        load.failure = LastFailureOf("RegisterClassExW");
        return load;
    }

    // A top-level popup that is never shown: as such it gets the broadcasts of changed
    // displays and work areas, which a message-only window would not.
    const HWND created =
        Api().CreateWindowExW(WS_EX_TOOLWINDOW, kMainWindowClass, L"Dozewarden", WS_POPUP, 0, 0, 0,
                              0, nullptr, nullptr, instance, this);
    if (!created) {
        load.failure = LastFailureOf("CreateWindowExW");
        // A creation that failed after WM_NCCREATE has destroyed the window already.
        (void)window_.Release();
        return load;
    }
    // The warnings are made now, so that one that cannot be made shows at start-up.
    warnings_.emplace(instance, monitors_);
    // A language written from the right reads so in the whole warning.
    warnings_->SetLanguageTag(texts_ ? std::string(texts_->Language().tag) : std::string());
    warnings_->SetRightToLeft(texts_ && IsRightToLeft(texts_->Language().tag));
    if (const std::optional<CallFailure> failure = warnings_->Measure()) {
        load.failure = failure;
        return load;
    }
    // Without its own fonts a line keeps the system font: smaller, but readable.
    if (warnings_->FontFailure()) {
        load.weakened.push_back(*warnings_->FontFailure());
    }
    ApplySettings();
    // The warnings were never shown; the loaded texts stand in their lines.
    warnings_->WriteTexts();
    return load;
}

void frmMain::SettingsChanged() {
    if (warnings_) {
        ApplySettings();
    }
}

// The one path from the settings to the warnings, at load and after every change.
void frmMain::ApplySettings() {
    FlashPhase = 0;
    warnings_->SetColours(ColoursFromSettings(settings_));
    warnings_->SetText(WarningLine::top, Caption());
    if (settings_.HideFromTaskList) {
        ::SetWindowTextW(window_.Get(), L"1");
        warnings_->SetTitle("1");
    }
    // A warning that is up keeps its body: the count's own texts renew it.
    if (!visible_) {
        warnings_->SetText(WarningLine::body, LoadText());
    }
}

std::optional<CallFailure> frmMain::WatchSessionChanges() {
    if (!Api().WTSRegisterSessionNotification(window_.Get(), NOTIFY_FOR_THIS_SESSION)) {
        return LastFailureOf("WTSRegisterSessionNotification");
    }
    sessionNotifications_ = true;
    return std::nullopt;
}

std::optional<CallFailure> frmMain::WatchWheel(bool watch) {
    if (watch == wheelWatched_) {
        return std::nullopt;
    }
    // Wheel turns move neither a key nor the cursor; raw input reports them, also
    // while another window has the focus. It wakes the program on every mouse movement,
    // so it is registered only while the last-input time, which covers the wheel, cannot
    // be read.
    RAWINPUTDEVICE mouse{};
    mouse.usUsagePage = 0x01;  // generic desktop
    mouse.usUsage = 0x02;      // mouse
    mouse.dwFlags = watch ? RIDEV_INPUTSINK : RIDEV_REMOVE;
    mouse.hwndTarget = watch ? window_.Get() : nullptr;
    if (!Api().RegisterRawInputDevices(&mouse, 1, sizeof(mouse))) {
        return LastFailureOf("RegisterRawInputDevices");
    }
    wheelWatched_ = watch;
    return std::nullopt;
}

void frmMain::SetStatusText(const std::string& text) {
    if (warnings_) {
        warnings_->SetText(WarningLine::body, text);
    }
}

void frmMain::SetTimerText(const std::string& text) {
    if (warnings_) {
        warnings_->SetText(WarningLine::bottom, text);
    }
}

void frmMain::Show() {
    if (!visible_ && warnings_) {
        // Above all others from the moment it appears, and not activated: the focus
        // stays with whatever the user was working in.
        warnings_->MakeTopMost();
        topMost_ = true;
        warnings_->Show();
        visible_ = true;
    }
}

void frmMain::Hide() {
    if (visible_) {
        warnings_->Hide();
        visible_ = false;
    }
}

void frmMain::SetFlashing(bool enabled) {
    if (enabled == flashing_) {
        return;
    }
    if (enabled) {
        // A timer that cannot be had leaves flashing_ off, so the next check, which
        // asks for flashing again, tries once more.
        if (!Api().SetTimer(window_.Get(), tmrFlash, kFlashIntervalMs, nullptr)) {
            events_.OnTimerFailed(LastFailureOf("SetTimer"));
            return;
        }
    } else {
        ::KillTimer(window_.Get(), tmrFlash);
    }
    flashing_ = enabled;
}

void frmMain::MakeTopMost() {
    if (warnings_) {
        warnings_->MakeTopMost();
        topMost_ = true;
    }
}

void frmMain::MakeNotTopMost() {
    if (topMost_) {
        warnings_->MakeNotTopMost();
        topMost_ = false;
    }
}

void frmMain::Flash() {
    FlashPhase = FlashPhase == 0 ? 1 : 0;
    // One phase for every monitor: the warnings flash together.
    if (warnings_) {
        warnings_->SetFlashPhase(FlashPhase);
    }
}

void frmMain::OnRawInput(LPARAM lParam) {
    RAWINPUT input{};
    UINT size = sizeof(input);
    if (Api().GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                              sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) {
        return;
    }
    constexpr USHORT kWheelFlags = RI_MOUSE_WHEEL | RI_MOUSE_HWHEEL;
    if (input.header.dwType == RIM_TYPEMOUSE && (input.data.mouse.usButtonFlags & kWheelFlags)) {
        events_.OnWheelTurned();
    }
}

LRESULT frmMain::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == tmrFlash) {
                Flash();
            }
            return 0;
        case WM_INPUT:
            OnRawInput(lParam);
            break;  // the default handling releases the input
        case WM_DISPLAYCHANGE:
            // A monitor added or removed, a resolution or the arrangement changed.
            if (warnings_) {
                warnings_->DisplaysChanged();
            }
            events_.OnWake();
            break;
        case WM_POWERBROADCAST:
            // Back from sleep or hibernation: the time away is idle time, checked now.
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
                events_.OnWake();
            }
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            // Any program can send this message: a wParam beyond the 32 bits of a code, or a
            // code this program does not know, means nothing.
            if (wParam <= 0xFFFFFFFFU && SomeoneArrived(static_cast<std::uint32_t>(wParam))) {
                events_.OnSessionReturn();
            }
            return 0;
        case WM_SETTINGCHANGE:
            // A taskbar moved or resized changes a work area.
            if (wParam == SPI_SETWORKAREA && warnings_) {
                warnings_->DisplaysChanged();
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dozewarden::win32
