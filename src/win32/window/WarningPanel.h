#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Handles.h"
#include "common/OwnerWindowProc.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "window/LineFont.h"
#include "window/WarningLayout.h"
#include "window/WindowColours.h"

namespace dozewarden::win32 {

// Class name of the warning windows, one on each monitor, by which tools and tests find them.
inline constexpr wchar_t kWarningWindowClass[] = L"DozewardenWarning";
// Control identifiers of a warning's lines: top line, body and bottom line.
inline constexpr int kLabel1Id = 101;
inline constexpr int kStatusId = 102;
inline constexpr int kTimerId = 103;

// The lines of a warning.
enum class WarningLine { top, body, bottom };

// The warning on one monitor: a borderless, red-edged window with three lines, laid out
// for the monitor's work area and DPI, hidden until shown, never activated. It keeps no
// timers: whoever shows several flashes them all in the same phase.
class WarningPanel {
public:
    // Creates the hidden window for a geometry. Without the window (Loaded() false) every
    // other call does nothing; a font that cannot be made leaves its line in the system font.
    // An owner, if given, must outlive the panel: the system destroys owned windows with
    // their owner.
    WarningPanel(HINSTANCE instance, const WarningGeometry& geometry, HWND owner = nullptr);
    WarningPanel(const WarningPanel&) = delete;
    WarningPanel& operator=(const WarningPanel&) = delete;
    ~WarningPanel();

    bool Loaded() const { return static_cast<bool>(window_); }
    // Why the window could not be made, or a font that could not be.
    const std::optional<CallFailure>& WindowFailure() const { return windowFailure_; }
    const std::optional<CallFailure>& FontFailure() const { return fontFailure_; }
    HWND Handle() const { return window_.Get(); }
    const WarningGeometry& Geometry() const { return geometry_; }

    // A text set while the window is hidden reaches the line when it shows (or with
    // WriteTexts): nobody sees it before. Until then the line answers WM_GETTEXT with it.
    void SetText(WarningLine line, const std::string& text);
    void WriteTexts();
    // The colours as loaded (flash phase 0).
    void SetColours(const WindowColours& colours);
    // 0: the colours as loaded; 1: top and bottom lines with text and background swapped.
    void SetFlashPhase(int phase);

    // Shows the window without activating it: the focus stays where the user left it.
    void Show();
    void Hide();
    bool Visible() const { return visible_; }
    void MakeTopMost();
    void MakeNotTopMost();

    // Reads the whole window from the right (a right-to-left language): the window's
    // layout is mirrored and every line's text reads from the right. Otherwise a line
    // reads from the right only when its text begins in a right-to-left script.
    void SetRightToLeft(bool rightToLeft);
    // The window's language ("zh-TW"), for the faces of scripts that languages write apart.
    void SetLanguageTag(std::string tag) { languageTag_ = std::move(tag); }
    bool RightToLeft() const { return rightToLeft_; }

    // How a line's text is laid out as it now draws: its size and each line's place.
    const LineLayout& Layout(WarningLine line) { return LineFor(line).layout; }

    // Moves and sizes the window and its lines for another geometry (another work area
    // or DPI), with fonts for its DPI. Returns false when the window could not be moved.
    bool Relayout(const WarningGeometry& geometry);

private:
    struct Line {
        WarningPanel* panel = nullptr;
        HWND handle = nullptr;
        LabelGeometry geometry;
        PixelRect area;  // where its text is centred
        LabelColours colours;
        std::string text;
        bool written = true;  // the control holds text
        std::wstring shown;   // what the line draws: the text last written
        WNDPROC staticProc = nullptr;
        UniqueFont font;
        LineFace face;        // of font, and its height
        int fontHeight = 0;
        LineLayout layout;  // of shown, as it draws
    };

    friend LRESULT CALLBACK OwnerWindowProc<WarningPanel>(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK LineProc(HWND control, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept;
    void WriteText(Line& line);
    // Chooses the line's face and size for its text, lays it out, and makes the font if
    // the face or size changed.
    void FitFont(Line& line, const std::wstring& text);
    void PlaceTextAreas();
    void PaintLine(Line& line);

    void CreateLines(HINSTANCE instance);
    void OnDpiChanged(int dpi, const RECT* suggested);
    Line& LineFor(WarningLine line);
    void Paint(Line& line, LabelColours colours);
    LRESULT OnColorStatic(HDC dc, HWND control);
    HBRUSH BrushFor(ColourNumber colour);

    WarningGeometry geometry_;
    WindowColours colours_;
    int flashPhase_ = 0;
    bool visible_ = false;
    bool topMost_ = false;
    // Set while this object destroys the window; only then is a destroy message real.
    bool destroying_ = false;
    bool rightToLeft_ = false;
    std::string languageTag_;
    std::optional<CallFailure> windowFailure_;
    std::optional<CallFailure> fontFailure_;

    // Declared before the window so that they outlive it.
    std::vector<std::pair<ColourNumber, UniqueBrush>> brushes_;
    Line topLine_;
    Line body_;
    Line bottomLine_;
    UniqueWindow window_;
};

}  // namespace dozewarden::win32
