#include "window/WarningPanel.h"

#include <algorithm>
#include <optional>

#include "common/Api.h"
#include "common/OwnerWindowProc.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "window/SystemMonitors.h"
#include "window/WindowOperations.h"

namespace dozewarden::win32 {
namespace {

constexpr ColourNumber kWindowBackColour = 255;  // pure red, seen between the lines

COLORREF ToColorRef(ColourNumber colour) { return static_cast<COLORREF>(colour & 0xFFFFFFu); }

// Registered once per process: a class left registered by an earlier warning serves.
std::optional<CallFailure> RegisterPanelClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWarningWindowClass;
    if (!Api().RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return LastFailureOf("RegisterClassExW");
    }
    return std::nullopt;
}

}  // namespace

WarningPanel::WarningPanel(HINSTANCE instance, const WarningGeometry& geometry, HWND owner)
    : geometry_(geometry) {
    windowFailure_ = RegisterPanelClass(instance, &OwnerWindowProc<WarningPanel>);
    if (windowFailure_) {
        return;
    }
    const PixelRect& rect = geometry_.window;
    // A borderless popup. As a tool window it has no taskbar or Alt+Tab entry; a click
    // on it does not activate it, so the keys of a returning user never go to it.
    const HWND created = Api().CreateWindowExW(
        WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWarningWindowClass, L"Dozewarden", WS_POPUP,
        rect.left, rect.top, rect.Width(), rect.Height(), owner, nullptr, instance, this);
    if (!created) {
        windowFailure_ = LastFailureOf("CreateWindowExW");
        // A creation that failed after WM_NCCREATE has destroyed the window already.
        (void)window_.Release();
        return;
    }
    CreateLines(instance);
}

void WarningPanel::FitFont(Line& line, const std::wstring& text) {
    const int dpi = geometry_.dpi;
    const ShownText shown = WithoutMnemonics(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
    const std::wstring drawn(shown.text.begin(), shown.text.end());
    const LineFace face = FaceForText(drawn, dpi, line.geometry.bold, languageTag_);
    line.layout = LayOutLineText(face, drawn, line.geometry, line.area, dpi,
                                 rightToLeft_ || face.rightToLeft, shown.underlined);
    const int height = line.layout.fontHeight;
    if (line.font && face == line.face && height == line.fontHeight) {
        return;
    }
    UniqueFont font = CreateFaceFont(face, height, line.geometry.bold);
    if (!font) {
        // The line keeps the font it has, or the system font.
        if (!fontFailure_) {
            fontFailure_ = LastFailureOf("CreateFontW");
        }
        return;
    }
    // The old font stays in use until the new one is set.
    ::SendMessageW(line.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    line.font = std::move(font);
    line.face = face;
    line.fontHeight = height;
}

// Each line's text centres in the part of the line that its neighbours leave free.
void WarningPanel::PlaceTextAreas() {
    const TextAreas areas = TextAreasOf(geometry_);
    topLine_.area = areas.topLine;
    body_.area = areas.body;
    bottomLine_.area = areas.bottomLine;
}

void WarningPanel::SetRightToLeft(bool rightToLeft) {
    if (!window_ || rightToLeft == rightToLeft_) {
        return;
    }
    rightToLeft_ = rightToLeft;
    const LONG_PTR style = ::GetWindowLongPtrW(window_.Get(), GWL_EXSTYLE);
    ::SetWindowLongPtrW(window_.Get(), GWL_EXSTYLE,
                        rightToLeft ? (style | WS_EX_LAYOUTRTL) : (style & ~WS_EX_LAYOUTRTL));
    for (Line* line : {&topLine_, &body_, &bottomLine_}) {
        if (line->handle) {
            const LONG_PTR lineStyle = ::GetWindowLongPtrW(line->handle, GWL_EXSTYLE);
            ::SetWindowLongPtrW(
                line->handle, GWL_EXSTYLE,
                rightToLeft ? (lineStyle | WS_EX_LAYOUTRTL) : (lineStyle & ~WS_EX_LAYOUTRTL));
            FitFont(*line, line->shown);
            ::InvalidateRect(line->handle, nullptr, TRUE);
        }
    }
    ::InvalidateRect(window_.Get(), nullptr, TRUE);
}

WarningPanel::~WarningPanel() {
    // Destroy the window while the fonts and brushes it uses still exist.
    destroying_ = true;
    window_.Reset();
}

void WarningPanel::CreateLines(HINSTANCE instance) {
    const TextAreas areas = TextAreasOf(geometry_);
    const auto create = [&](Line& line, const LabelGeometry& geometry, const PixelRect& area,
                            int id) {
        const PixelRect& rect = geometry.rect;
        // A static control, so that tools find the lines as the labels they always were;
        // each draws its text itself (PaintLine), centred and wrapped as laid out.
        line.handle =
            ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER, rect.left,
                              rect.top, rect.Width(), rect.Height(), window_.Get(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        line.panel = this;
        line.geometry = geometry;
        line.area = area;
        if (line.handle) {
            FitFont(line, line.shown);
        }
        // The line answers for its text itself, so a text kept back while the window
        // is hidden is still the one that anybody asking is told.
        if (line.handle) {
            ::SetWindowLongPtrW(line.handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&line));
            line.staticProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
                line.handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WarningPanel::LineProc)));
        }
    };
    create(topLine_, geometry_.topLine, areas.topLine, kLabel1Id);
    create(body_, geometry_.body, areas.body, kStatusId);
    create(bottomLine_, geometry_.bottomLine, areas.bottomLine, kTimerId);
}

bool WarningPanel::Relayout(const WarningGeometry& geometry) {
    if (!window_) {
        return false;
    }
    const PixelRect& rect = geometry.window;
    if (!::SetWindowPos(window_.Get(), nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE)) {
        return false;
    }
    geometry_ = geometry;
    PlaceTextAreas();
    const auto place = [&](Line& line, const LabelGeometry& lineGeometry) {
        const PixelRect& lineRect = lineGeometry.rect;
        ::MoveWindow(line.handle, lineRect.left, lineRect.top, lineRect.Width(), lineRect.Height(),
                     TRUE);
        line.geometry = lineGeometry;
        line.font.Reset();
        FitFont(line, line.shown);
        ::InvalidateRect(line.handle, nullptr, TRUE);
    };
    place(topLine_, geometry_.topLine);
    place(body_, geometry_.body);
    place(bottomLine_, geometry_.bottomLine);
    return true;
}

// The monitor's scaling changed, or the window now lies mostly on another monitor: lay
// it out for the new DPI, centred on the work area of the monitor it is on. The
// rectangle Windows suggests keeps the window where it was, which is not where a warning
// belongs; it serves only when the monitor cannot be measured.
void WarningPanel::OnDpiChanged(int dpi, const RECT* suggested) {
    std::optional<MonitorArea> monitor = MonitorAreaOf(window_.Get());
    if (!monitor && suggested) {
        monitor = MonitorArea{
            .workArea = {suggested->left, suggested->top, suggested->right, suggested->bottom}};
    }
    if (!monitor) {
        monitor = MonitorArea{.workArea = geometry_.window};
    }
    monitor->dpi = dpi;
    Relayout(WarningGeometryFor(*monitor));
}

WarningPanel::Line& WarningPanel::LineFor(WarningLine line) {
    switch (line) {
        case WarningLine::top:
            return topLine_;
        case WarningLine::body:
            return body_;
        case WarningLine::bottom:
            break;
    }
    return bottomLine_;
}

LRESULT CALLBACK WarningPanel::LineProc(HWND control, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
    auto* line = reinterpret_cast<Line*>(::GetWindowLongPtrW(control, GWLP_USERDATA));
    if (!line || !line->staticProc) {
        return ::DefWindowProcW(control, message, wParam, lParam);
    }
    if (message == WM_PAINT) {
        line->panel->PaintLine(*line);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        return 1;  // the paint fills the whole line
    }
    if (!line->written && (message == WM_GETTEXT || message == WM_GETTEXTLENGTH)) {
        try {
            const std::wstring text = ToWide(line->text);
            if (message == WM_GETTEXTLENGTH) {
                return static_cast<LRESULT>(text.size());
            }
            const auto capacity = static_cast<std::size_t>(wParam);
            if (capacity == 0 || lParam == 0) {
                return 0;
            }
            const std::size_t copied = std::min(text.size(), capacity - 1);
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            text.copy(buffer, copied);
            buffer[copied] = L'\0';
            return static_cast<LRESULT>(copied);
        } catch (...) {
            return 0;
        }
    }
    return ::CallWindowProcW(line->staticProc, control, message, wParam, lParam);
}

void WarningPanel::SetText(WarningLine which, const std::string& text) {
    Line& line = LineFor(which);
    if (!line.handle || line.text == text) {
        return;
    }
    line.text = text;
    line.written = false;
    if (visible_) {
        WriteText(line);
    }
}

void WarningPanel::WriteText(Line& line) {
    if (!line.written) {
        std::wstring text = ToWide(line.text);
        FitFont(line, text);
        ::SetWindowTextW(line.handle, text.c_str());
        line.shown = std::move(text);
        line.written = true;
        ::InvalidateRect(line.handle, nullptr, TRUE);
    }
}

// The line draws itself, so that its text breaks, reads and measures exactly as
// LayOutLineText laid it out: in its own face and size, each line where the layout put it.
// The layout's places are the line's own left-to-right ones: a mirrored window draws them
// unmirrored, the text itself reading from the right.
void WarningPanel::PaintLine(Line& line) {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(line.handle, &paint);
    if (!dc) {
        return;
    }
    if (::GetLayout(dc) & LAYOUT_RTL) {
        ::SetLayout(dc, 0);
    }
    RECT client{};
    ::GetClientRect(line.handle, &client);
    const HBRUSH brush = BrushFor(line.colours.back);
    ::FillRect(dc, &client, brush ? brush : ::GetSysColorBrush(COLOR_WINDOW));
    ::SetTextColor(dc, ToColorRef(line.colours.text));
    ::SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ old = line.font ? ::SelectObject(dc, line.font.Get()) : nullptr;
    for (const LaidOutLine& laid : line.layout.lines) {
        DrawLineText(dc, laid.text, laid.rect.left, laid.rect.top, line.layout.rightToLeft,
                     laid.underlined);
    }
    if (old) {
        ::SelectObject(dc, old);
    }
    ::EndPaint(line.handle, &paint);
}

void WarningPanel::WriteTexts() {
    for (Line* line : {&topLine_, &body_, &bottomLine_}) {
        WriteText(*line);
    }
}

void WarningPanel::SetColours(const WindowColours& colours) {
    colours_ = colours;
    SetFlashPhase(0);
    Paint(body_, colours_.body);
}

void WarningPanel::SetFlashPhase(int phase) {
    flashPhase_ = phase;
    const FlashColours flash = FlashColoursFor(colours_, phase);
    Paint(topLine_, flash.topLine);
    Paint(bottomLine_, flash.bottomLine);
}

void WarningPanel::Paint(Line& line, LabelColours colours) {
    line.colours = colours;
    if (line.handle) {
        ::InvalidateRect(line.handle, nullptr, TRUE);
    }
}

void WarningPanel::Show() {
    if (window_ && !visible_) {
        WriteTexts();
        ::ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
        visible_ = true;
    }
}

void WarningPanel::Hide() {
    if (window_ && visible_) {
        ::ShowWindow(window_.Get(), SW_HIDE);
        visible_ = false;
    }
}

void WarningPanel::MakeTopMost() {
    if (window_) {
        win32::MakeTopMost(window_.Get());
        topMost_ = true;
    }
}

void WarningPanel::MakeNotTopMost() {
    if (window_ && topMost_) {
        win32::MakeNotTopMost(window_.Get());
        topMost_ = false;
    }
}

HBRUSH WarningPanel::BrushFor(ColourNumber colour) {
    for (const auto& [known, brush] : brushes_) {
        if (known == colour) {
            return brush.Get();
        }
    }
    UniqueBrush brush(::CreateSolidBrush(ToColorRef(colour)));
    if (!brush) {
        // Without a brush of its own the line is painted with the system's.
        return nullptr;
    }
    brushes_.emplace_back(colour, std::move(brush));
    return brushes_.back().second.Get();
}

LRESULT WarningPanel::OnColorStatic(HDC dc, HWND control) {
    for (const Line* line : {&topLine_, &body_, &bottomLine_}) {
        if (line->handle && line->handle == control) {
            ::SetTextColor(dc, ToColorRef(line->colours.text));
            ::SetBkColor(dc, ToColorRef(line->colours.back));
            return reinterpret_cast<LRESULT>(BrushFor(line->colours.back));
        }
    }
    return 0;
}

LRESULT WarningPanel::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
            return OnColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ERASEBKGND: {
            RECT client{};
            ::GetClientRect(window, &client);
            if (const HBRUSH brush = BrushFor(kWindowBackColour)) {
                ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            }
            return 1;
        }
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_DPICHANGED:
            // The new DPI is in both halves of wParam; the suggested rectangle in lParam.
            OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dozewarden::win32
