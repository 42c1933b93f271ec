#include "window/WarningLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace dozewarden {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kPointTenthsPerInch = 720;
constexpr int kLargestDpi = 100 * kDefaultDpi;

constexpr int kClientWidthTwips = 6015;
constexpr int kClientHeightTwips = 3360;

struct LabelLayout {
    int topTwips;
    int heightTwips;
    int pointTenths;
    bool bold;
};
constexpr LabelLayout kTopLineLayout{0, 735, 225, true};
constexpr LabelLayout kBodyLayout{720, 1935, 180, false};
constexpr LabelLayout kBottomLineLayout{2640, 735, 120, true};

int ToInt(std::int64_t number) {
    return static_cast<int>(std::clamp<std::int64_t>(number, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// number * numerator / denominator, rounded half away from zero, kept within int.
int ScaleRounded(std::int64_t number, std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t product = number * numerator;
    const std::int64_t half = denominator / 2;
    return ToInt(product >= 0 ? (product + half) / denominator
                              : -((-product + half) / denominator));
}

int UsableDpi(int dpi) { return dpi <= 0 ? kDefaultDpi : std::min(dpi, kLargestDpi); }

// Where a length starts that is centred on [start, end): half the spare room before it,
// rounded down, so that an odd pixel left over goes after it, and a length larger than
// the room overhangs both ends. An inverted range counts as an empty one at its start.
int CentredStart(int start, int end, int length) {
    const std::int64_t room = std::max<std::int64_t>(std::int64_t{end} - start, 0);
    const std::int64_t spare = room - length;
    const std::int64_t before = spare >= 0 ? spare / 2 : -((-spare + 1) / 2);
    // Kept far enough from the end of the int range that start + length still fits.
    return ToInt(std::min<std::int64_t>(start + before,
                                        std::int64_t{std::numeric_limits<int>::max()} - length));
}

LabelGeometry LabelFor(const LabelLayout& layout, int width, int dpi) {
    const int top = TwipsToPixels(layout.topTwips, dpi);
    return {
        .rect = {.left = 0,
                 .top = top,
                 .right = width,
                 .bottom = top + TwipsToPixels(layout.heightTwips, dpi)},
        .fontHeight = ScaleRounded(layout.pointTenths, dpi, kPointTenthsPerInch),
        .bold = layout.bold,
    };
}

}  // namespace

int TwipsToPixels(int twips, int dpi) { return ScaleRounded(twips, dpi, kTwipsPerInch); }

WarningGeometry WarningGeometryFor(const MonitorArea& monitor) {
    const int dpi = UsableDpi(monitor.dpi);
    const int width = TwipsToPixels(kClientWidthTwips, dpi);
    const int height = TwipsToPixels(kClientHeightTwips, dpi);
    const PixelRect& area = monitor.workArea;
    const int left = CentredStart(area.left, area.right, width);
    const int top = CentredStart(area.top, area.bottom, height);
    return {
        .window = {.left = left, .top = top, .right = left + width, .bottom = top + height},
        .topLine = LabelFor(kTopLineLayout, width, dpi),
        .body = LabelFor(kBodyLayout, width, dpi),
        .bottomLine = LabelFor(kBottomLineLayout, width, dpi),
        .dpi = dpi,
    };
}

TextAreas TextAreasOf(const WarningGeometry& geometry) {
    const LabelGeometry* lines[] = {&geometry.topLine, &geometry.body, &geometry.bottomLine};
    PixelRect areas[3];
    for (int i = 0; i < 3; ++i) {
        const PixelRect& own = lines[i]->rect;
        int top = std::max(own.top, 0);
        int bottom = std::min(own.bottom, geometry.window.Height());
        for (const LabelGeometry* other : lines) {
            if (other == lines[i]) continue;
            const PixelRect& rect = other->rect;
            if (rect.top <= own.top && rect.bottom > top) top = std::min(rect.bottom, own.bottom);
            if (rect.top > own.top && rect.top < bottom) bottom = rect.top;
        }
        bottom = std::max(bottom, top);
        areas[i] = {
            .left = 0, .top = top - own.top, .right = own.Width(), .bottom = bottom - own.top};
    }
    return {areas[0], areas[1], areas[2]};
}

std::vector<WarningGeometry> WarningGeometriesFor(const std::vector<MonitorArea>& monitors) {
    std::vector<WarningGeometry> geometries;
    geometries.reserve(monitors.size());
    for (const MonitorArea& monitor : monitors) {
        geometries.push_back(WarningGeometryFor(monitor));
    }
    return geometries;
}

}  // namespace dozewarden
