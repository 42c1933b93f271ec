#include "window/frmMain.h"

#include "common/WideText.h"
#include "eventlog/EventLog.h"
#include "settings/Text.h"
#include "window/WindowOperations.h"

namespace dozewarden::win32 {
namespace {

constexpr UINT kCheckIntervalMs = 1000;
constexpr UINT kFlashIntervalMs = 500;

// Window measures are given in twips (1/1440 inch).
constexpr int kClientWidthTwips = 6015;
constexpr int kClientHeightTwips = 3360;
constexpr ColourNumber kWindowBackColour = 255;  // pure red

struct LabelLayout {
    int id;
    int topTwips;
    int heightTwips;
    int pointTenths;
    bool bold;
    const wchar_t* designText;
};
constexpr LabelLayout kLabel1Layout{kLabel1Id, 0, 735, 225, true, L"!!! WARNING !!!"};
constexpr LabelLayout kStatusLayout{kStatusId, 720, 1935, 180, false, L"Status"};
constexpr LabelLayout kTimerLayout{kTimerId, 2640, 735, 120, true, L""};
constexpr wchar_t kFontFace[] = L"MS Sans Serif";

int ScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) {
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

int TwipsToPixels(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

UniqueFont CreateLabelFont(const LabelLayout& layout, int dpi) {
    return UniqueFont(::CreateFontW(-::MulDiv(layout.pointTenths, dpi, 720), 0, 0, 0,
                                    layout.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontFace));
}

COLORREF ToColorRef(ColourNumber colour) { return static_cast<COLORREF>(colour & 0xFFFFFFu); }

}  // namespace

frmMain::frmMain(HINSTANCE instance, const Settings& settings, const SettingsSources& sources)
    : settings_(settings),
      sources_(sources),
      dispatcher_(settings, *this, clock_, eventLog_, session_),
      monitor_(settings, input_, clock_, *this, dispatcher_) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &frmMain::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWarningWindowClass;
    ::RegisterClassExW(&windowClass);

    const int dpi = ScreenDpi();
    const int width = TwipsToPixels(kClientWidthTwips, dpi);
    const int height = TwipsToPixels(kClientHeightTwips, dpi);
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    // A borderless popup; as a tool window it has no taskbar or Alt+Tab entry.
    ::CreateWindowExW(WS_EX_TOOLWINDOW, kWarningWindowClass, L"Dozewarden", WS_POPUP, left, top,
                      width, height, nullptr, nullptr, instance, this);
    if (!window_) {
        return;
    }
    captionFont_ = CreateLabelFont(kLabel1Layout, dpi);
    statusFont_ = CreateLabelFont(kStatusLayout, dpi);
    timerFont_ = CreateLabelFont(kTimerLayout, dpi);
    CreateControls(instance, dpi);
    Load();
}

frmMain::~frmMain() {
    // Destroy the window while the labels and brushes it uses still exist.
    window_.Reset();
}

void frmMain::CreateControls(HINSTANCE instance, int dpi) {
    const int width = TwipsToPixels(kClientWidthTwips, dpi);
    const auto create = [&](const LabelLayout& layout, const UniqueFont& font) {
        // SS_CENTER wraps long text and, like the labels always did, shows "&&"
        // as "&" and a single "&" as an underline of the next character.
        const HWND control = ::CreateWindowExW(
            0, L"STATIC", layout.designText, WS_CHILD | WS_VISIBLE | SS_CENTER, 0,
            TwipsToPixels(layout.topTwips, dpi), width, TwipsToPixels(layout.heightTwips, dpi),
            window_.Get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance,
            nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        return control;
    };
    Label1.handle = create(kLabel1Layout, captionFont_);
    lblStatus.handle = create(kStatusLayout, statusFont_);
    lblTimer.handle = create(kTimerLayout, timerFont_);
}

void frmMain::Load() {
    FlashPhase = 0;
    colours_ = ColoursFromSettings(settings_);
    SetLabelColours(lblTimer, colours_.bottomLine);
    SetLabelColours(Label1, colours_.topLine);
    SetLabelColours(lblStatus, colours_.body);
    SetLabelText(Label1, settings_.WarningCaption);
    SetLabelText(lblStatus, settings_.WarningMessage);
    if (settings_.HideFromTaskList) {
        ::SetWindowTextW(window_.Get(), L"1");
    }
    SetLabelText(lblStatus,
                 "Logoff after idle " + NumberText(settings_.TimeoutSeconds) + " seconds.");
    eventLog_.WriteEventLogEntry(StartEntryText(settings_.TimeoutSeconds), kEntryInformation,
                                 kEventStarted);
    eventLog_.WriteEventLogEntry(SettingsEntryText(settings_, sources_), kEntryInformation,
                                 kEventSettings);
    Hide();

    // Wheel turns move neither a key nor the cursor; raw input reports them, also
    // while another window has the focus.
    RAWINPUTDEVICE mouse{};
    mouse.usUsagePage = 0x01;  // generic desktop
    mouse.usUsage = 0x02;      // mouse
    mouse.dwFlags = RIDEV_INPUTSINK;
    mouse.hwndTarget = window_.Get();
    ::RegisterRawInputDevices(&mouse, 1, sizeof(mouse));

    ::SetTimer(window_.Get(), tmrCheckIt, kCheckIntervalMs, nullptr);
}

void frmMain::SetStatusText(const std::string& text) { SetLabelText(lblStatus, text); }

void frmMain::SetTimerText(const std::string& text) { SetLabelText(lblTimer, text); }

void frmMain::Show() {
    if (!visible_) {
        // Not activated: the focus stays with whatever the user was working in.
        ::ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
        visible_ = true;
    }
}

void frmMain::Hide() {
    if (visible_) {
        ::ShowWindow(window_.Get(), SW_HIDE);
        visible_ = false;
    }
}

void frmMain::SetFlashing(bool enabled) {
    if (enabled == flashing_) {
        return;
    }
    if (enabled) {
        ::SetTimer(window_.Get(), tmrFlash, kFlashIntervalMs, nullptr);
    } else {
        ::KillTimer(window_.Get(), tmrFlash);
    }
    flashing_ = enabled;
}

void frmMain::MakeTopMost() {
    win32::MakeTopMost(window_.Get());
    topMost_ = true;
}

void frmMain::MakeNotTopMost() {
    if (topMost_) {
        win32::MakeNotTopMost(window_.Get());
        topMost_ = false;
    }
}

void frmMain::Flash() {
    FlashPhase = FlashPhase == 0 ? 1 : 0;
    const FlashColours flash = FlashColoursFor(colours_, FlashPhase);
    SetLabelColours(Label1, flash.topLine);
    SetLabelColours(lblTimer, flash.bottomLine);
}

void frmMain::SetLabelText(Label& label, const std::string& text) {
    if (label.text == text && label.handle) {
        return;
    }
    label.text = text;
    ::SetWindowTextW(label.handle, ToWide(text).c_str());
}

void frmMain::SetLabelColours(Label& label, LabelColours colours) {
    label.colours = colours;
    ::InvalidateRect(label.handle, nullptr, TRUE);
}

HBRUSH frmMain::BrushFor(ColourNumber colour) {
    for (const auto& [known, brush] : brushes_) {
        if (known == colour) {
            return brush.Get();
        }
    }
    brushes_.emplace_back(colour, UniqueBrush(::CreateSolidBrush(ToColorRef(colour))));
    return brushes_.back().second.Get();
}

LRESULT frmMain::OnColorStatic(HDC dc, HWND control) {
    for (const Label* label : {&Label1, &lblStatus, &lblTimer}) {
        if (label->handle == control) {
            ::SetTextColor(dc, ToColorRef(label->colours.text));
            ::SetBkColor(dc, ToColorRef(label->colours.back));
            return reinterpret_cast<LRESULT>(BrushFor(label->colours.back));
        }
    }
    return 0;
}

void frmMain::OnRawInput(LPARAM lParam) {
    RAWINPUT input{};
    UINT size = sizeof(input);
    if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                          sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) {
        return;
    }
    constexpr USHORT kWheelFlags = RI_MOUSE_WHEEL | RI_MOUSE_HWHEEL;
    if (input.header.dwType == RIM_TYPEMOUSE && (input.data.mouse.usButtonFlags & kWheelFlags)) {
        input_.NoteWheelTurned();
    }
}

LRESULT CALLBACK frmMain::WindowProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<frmMain*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = UniqueWindow(window);
    }
    auto* self = reinterpret_cast<frmMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system; the next timer event tries again.
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT frmMain::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == tmrCheckIt) {
                monitor_.CheckIdle();
            } else if (wParam == tmrFlash) {
                Flash();
            }
            return 0;
        case WM_INPUT:
            OnRawInput(lParam);
            break;  // the default handling releases the input
        case WM_CTLCOLORSTATIC:
            return OnColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ERASEBKGND: {
            RECT client{};
            ::GetClientRect(window, &client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, BrushFor(kWindowBackColour));
            return 1;
        }
        case WM_CLOSE:
            // The program has no close command; it ends with the session.
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            // The handle is gone; forget it without destroying it again.
            (void)window_.Release();
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dozewarden::win32
