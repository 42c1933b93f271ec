#include "window/frmMain.h"

#include "common/Api.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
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
    return UniqueFont(Api().CreateFontW(-::MulDiv(layout.pointTenths, dpi, 720), 0, 0, 0,
                                        layout.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontFace));
}

COLORREF ToColorRef(ColourNumber colour) { return static_cast<COLORREF>(colour & 0xFFFFFFu); }

CallFailure LastFailureOf(const char* call) {
    const DWORD error = ::GetLastError();
    return CallFailure{call, error, SystemMessage(error)};
}

}  // namespace

frmMain::frmMain(const Settings& settings, WindowEvents& events)
    : settings_(settings), events_(events) {}

frmMain::~frmMain() {
    // Destroy the window while the labels and brushes it uses still exist.
    destroying_ = true;
    window_.Reset();
}

WindowLoad frmMain::Load(HINSTANCE instance) {
    WindowLoad load;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &frmMain::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWarningWindowClass;
    // A class left registered by an earlier window of this process serves as well.
    if (!Api().RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        load.failure = LastFailureOf("RegisterClassExW");
        return load;
    }

    const int dpi = ScreenDpi();
    const int width = TwipsToPixels(kClientWidthTwips, dpi);
    const int height = TwipsToPixels(kClientHeightTwips, dpi);
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    // A borderless popup; as a tool window it has no taskbar or Alt+Tab entry.
    const HWND created =
        Api().CreateWindowExW(WS_EX_TOOLWINDOW, kWarningWindowClass, L"Dozewarden", WS_POPUP,
                              left, top, width, height, nullptr, nullptr, instance, this);
    if (!created) {
        load.failure = LastFailureOf("CreateWindowExW");
        // A creation that failed after WM_NCCREATE has destroyed the window already.
        (void)window_.Release();
        return load;
    }
    // Without its own fonts a label keeps the system font: smaller, but readable.
    for (auto [font, layout] : {std::pair{&captionFont_, &kLabel1Layout},
                                std::pair{&statusFont_, &kStatusLayout},
                                std::pair{&timerFont_, &kTimerLayout}}) {
        *font = CreateLabelFont(*layout, dpi);
        if (!*font) {
            load.weakened.push_back(LastFailureOf("CreateFontW"));
        }
    }
    CreateControls(instance, dpi);
    ApplySettings();
    return load;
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
        if (font) {
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        }
        return control;
    };
    Label1.handle = create(kLabel1Layout, captionFont_);
    lblStatus.handle = create(kStatusLayout, statusFont_);
    lblTimer.handle = create(kTimerLayout, timerFont_);
}

void frmMain::ApplySettings() {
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
    // The window was never shown; the loaded texts stand in its controls.
    for (Label* label : {&Label1, &lblStatus, &lblTimer}) {
        WriteLabelText(*label);
    }
}

std::optional<CallFailure> frmMain::StartCheckTimer() {
    if (!Api().SetTimer(window_.Get(), tmrCheckIt, kCheckIntervalMs, nullptr)) {
        return LastFailureOf("SetTimer");
    }
    return std::nullopt;
}

std::optional<CallFailure> frmMain::WatchWheel() {
    // Wheel turns move neither a key nor the cursor; raw input reports them, also
    // while another window has the focus.
    RAWINPUTDEVICE mouse{};
    mouse.usUsagePage = 0x01;  // generic desktop
    mouse.usUsage = 0x02;      // mouse
    mouse.dwFlags = RIDEV_INPUTSINK;
    mouse.hwndTarget = window_.Get();
    if (!Api().RegisterRawInputDevices(&mouse, 1, sizeof(mouse))) {
        return LastFailureOf("RegisterRawInputDevices");
    }
    return std::nullopt;
}

void frmMain::SetStatusText(const std::string& text) { SetLabelText(lblStatus, text); }

void frmMain::SetTimerText(const std::string& text) { SetLabelText(lblTimer, text); }

void frmMain::Show() {
    if (!visible_) {
        // Texts set while hidden were kept back; nobody could see them.
        for (Label* label : {&Label1, &lblStatus, &lblTimer}) {
            WriteLabelText(*label);
        }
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
        // A timer that cannot be had leaves flashing_ off, so the next check, which
        // asks for flashing again, tries once more.
        if (!Api().SetTimer(window_.Get(), tmrFlash, kFlashIntervalMs, nullptr)) {
            return;
        }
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
    if (label.text == text) {
        return;
    }
    label.text = text;
    label.written = false;
    if (visible_) {
        WriteLabelText(label);
    }
}

void frmMain::WriteLabelText(Label& label) {
    if (!label.written) {
        ::SetWindowTextW(label.handle, ToWide(label.text).c_str());
        label.written = true;
    }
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
    if (Api().GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                          sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) {
        return;
    }
    constexpr USHORT kWheelFlags = RI_MOUSE_WHEEL | RI_MOUSE_HWHEEL;
    if (input.header.dwType == RIM_TYPEMOUSE && (input.data.mouse.usButtonFlags & kWheelFlags)) {
        events_.OnWheelTurned();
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
                events_.OnCheckTimer();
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
        case WM_DESTROY:
        case WM_NCDESTROY:
            // Any process can send these; only the program's own destruction is real.
            if (!destroying_) {
                return 0;
            }
            if (message == WM_NCDESTROY) {
                ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                // The handle is gone; forget it without destroying it again.
                (void)window_.Release();
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dozewarden::win32
