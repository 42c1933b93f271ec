#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "window/WarningLayout.h"

namespace dozewarden {
namespace {

constexpr PixelRect kScreen{.left = 0, .top = 0, .right = 1280, .bottom = 800};

std::vector<int> Measures(const WarningGeometry& geometry) {
    std::vector<int> measures{geometry.window.Width(), geometry.window.Height()};
    for (const LabelGeometry* label : {&geometry.topLine, &geometry.body, &geometry.bottomLine}) {
        measures.insert(measures.end(), {label->rect.left, label->rect.top, label->rect.Width(),
                                         label->rect.Height(), label->fontHeight});
    }
    return measures;
}

TEST(WarningLayout, At96DpiIsTheTwipsLayoutCentredOnTheWorkArea) {
    const WarningGeometry geometry = WarningGeometryFor({.workArea = kScreen, .dpi = 96});
    // 6015 x 3360 twips; lines at 0, 720 and 2640 twips, 735, 1935 and 735 high, in 22.5,
    // 18 and 12 points.
    EXPECT_EQ(geometry.window, (PixelRect{439, 288, 840, 512}));
    EXPECT_EQ(geometry.topLine, (LabelGeometry{{0, 0, 401, 49}, 30, true}));
    EXPECT_EQ(geometry.body, (LabelGeometry{{0, 48, 401, 177}, 24, false}));
    EXPECT_EQ(geometry.bottomLine, (LabelGeometry{{0, 176, 401, 225}, 16, true}));
    EXPECT_EQ(geometry.dpi, 96);
}

TEST(WarningLayout, EveryMeasureFollowsTheDpi) {
    const std::vector<int> at96 = Measures(WarningGeometryFor({.workArea = kScreen, .dpi = 96}));
    for (const int dpi : {72, 120, 144, 168, 192, 288}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const WarningGeometry geometry = WarningGeometryFor({.workArea = kScreen, .dpi = dpi});
        EXPECT_EQ(geometry.dpi, dpi);
        const std::vector<int> scaled = Measures(geometry);
        ASSERT_EQ(scaled.size(), at96.size());
        for (std::size_t i = 0; i < at96.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "measure " << i);
            // Within a pixel of the 96 dpi measure times dpi / 96 (each is rounded once,
            // from twips or points).
            EXPECT_LE(std::abs(scaled[i] * 96 - at96[i] * dpi), 96);
        }
    }
    // 150%: what a 1.5 times larger window shows, whole pixels rounded up.
    const WarningGeometry at144 = WarningGeometryFor({.workArea = kScreen, .dpi = 144});
    EXPECT_EQ(at144.window, (PixelRect{339, 232, 941, 568}));
    EXPECT_EQ(at144.topLine, (LabelGeometry{{0, 0, 602, 74}, 45, true}));
    EXPECT_EQ(at144.body, (LabelGeometry{{0, 72, 602, 266}, 36, false}));
    EXPECT_EQ(at144.bottomLine, (LabelGeometry{{0, 264, 602, 338}, 24, true}));
}

TEST(WarningLayout, OneWarningCentredOnEachMonitorsWorkArea) {
    const std::vector<MonitorArea> monitors{
        // Two side by side, as under Xephyr; the right one shorter.
        {.workArea = {0, 0, 1280, 1024}, .dpi = 96},
        {.workArea = {1280, 0, 2304, 768}, .dpi = 96},
        // Left of the primary and higher, with a taskbar along its bottom, at 150%.
        {.workArea = {-1920, -200, 0, 840}, .dpi = 144},
    };
    const std::vector<WarningGeometry> geometries = WarningGeometriesFor(monitors);
    ASSERT_EQ(geometries.size(), monitors.size());
    const PixelRect expected[] = {
        {439, 400, 840, 624},
        {1591, 272, 1992, 496},
        {-1261, 152, -659, 488},
    };
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "monitor " << i);
        EXPECT_EQ(geometries[i].window, expected[i]);
        EXPECT_EQ(geometries[i], WarningGeometryFor(monitors[i]));
    }
    EXPECT_TRUE(WarningGeometriesFor({}).empty());
}

TEST(WarningLayout, WorkAreaSmallerThanTheWindowIsOverhungEvenly) {
    // 401 x 224 on 300 x 200: 101 and 24 pixels too many; the odd one overhangs on the left.
    const WarningGeometry geometry =
        WarningGeometryFor({.workArea = {100, 100, 400, 300}, .dpi = 96});
    EXPECT_EQ(geometry.window, (PixelRect{49, 88, 450, 312}));
}

TEST(WarningLayout, UnusableInputGivesAWindowAllTheSame) {
    struct Row {
        const char* what;
        MonitorArea monitor;
        int dpi;
    };
    const Row rows[] = {
        {"no dpi", {.workArea = kScreen, .dpi = 0}, 96},
        {"negative dpi", {.workArea = kScreen, .dpi = -144}, 96},
        {"huge dpi", {.workArea = kScreen, .dpi = INT_MAX}, 9600},
        {"inverted area", {.workArea = {800, 600, 0, 0}, .dpi = 96}, 96},
        {"area at the end of the range",
         {.workArea = {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}},
         96},
        {"area spanning the range", {.workArea = {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}, 96},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const WarningGeometry geometry = WarningGeometryFor(row.monitor);
        EXPECT_EQ(geometry.dpi, row.dpi);
        EXPECT_GT(geometry.window.Width(), 0);
        EXPECT_GT(geometry.window.Height(), 0);
        EXPECT_EQ(geometry.window.Width(), TwipsToPixels(6015, row.dpi));
        EXPECT_EQ(geometry.topLine.rect.Width(), geometry.window.Width());
    }
    const WarningGeometry inverted = WarningGeometryFor({.workArea = {800, 600, 0, 0}});
    EXPECT_EQ(inverted.window.left, 800 - 201);  // centred on the corner it starts at
}

}  // namespace
}  // namespace dozewarden
