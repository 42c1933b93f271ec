#pragma once

#include <vector>

namespace dozewarden {

// Dots per inch of a monitor at 100% scaling.
inline constexpr int kDefaultDpi = 96;

// A rectangle in pixels; right and bottom lie just outside it.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// One line of the warning: where it sits in the window's client area, and its font.
struct LabelGeometry {
    PixelRect rect;
    int fontHeight = 0;  // character height in pixels (the em size, without leading)
    bool bold = false;
    bool operator==(const LabelGeometry&) const = default;
};

// The warning window for one monitor: its rectangle on the screen and its three lines.
struct WarningGeometry {
    PixelRect window;
    LabelGeometry topLine;
    LabelGeometry body;
    LabelGeometry bottomLine;
    int dpi = kDefaultDpi;  // the one the measures were taken for
    bool operator==(const WarningGeometry&) const = default;
};

// A monitor as the warning needs it: the part of it that no taskbar covers, and its DPI.
struct MonitorArea {
    PixelRect workArea;
    int dpi = kDefaultDpi;
    bool operator==(const MonitorArea&) const = default;
};

// The warning for a monitor: 6015 x 3360 twips (1/1440 inch) at the monitor's DPI,
// centred on its work area (and so overhanging it evenly when the area is smaller). A
// DPI that is not positive counts as 96; one beyond 100 times that as 9600.
WarningGeometry WarningGeometryFor(const MonitorArea& monitor);

// One warning per monitor, in the monitors' order.
std::vector<WarningGeometry> WarningGeometriesFor(const std::vector<MonitorArea>& monitors);

// Where each line's text is centred, in the line's own coordinates: the part of its
// rectangle that neither neighbour overlaps and that lies within the window.
struct TextAreas {
    PixelRect topLine;
    PixelRect body;
    PixelRect bottomLine;
    bool operator==(const TextAreas&) const = default;
};
TextAreas TextAreasOf(const WarningGeometry& geometry);

// Twips as pixels at a DPI, rounded to the nearest pixel, halves away from zero (as
// Windows' MulDiv rounds).
int TwipsToPixels(int twips, int dpi);

}  // namespace dozewarden
