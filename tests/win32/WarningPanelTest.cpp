#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FakeMonitors.h"
#include "common/WideText.h"
#include "window/SystemMonitors.h"
#include "window/WarningPanel.h"
#include "window/WarningScreens.h"

namespace dozewarden::win32 {
namespace {

constexpr int kLineIds[] = {kLabel1Id, kStatusId, kTimerId};
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed170 = RGB(170, 0, 0);
constexpr COLORREF kBlue170 = RGB(0, 0, 170);

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return FromWide(text);
}

PixelRect WindowRectOf(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// A line's rectangle in its window's client area.
PixelRect LineRectOf(HWND window, int id) {
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(window, id), &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

LOGFONTW FontOf(HWND window, int id) {
    LOGFONTW font{};
    const auto handle =
        reinterpret_cast<HFONT>(::SendMessageW(::GetDlgItem(window, id), WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof(font), &font);
    return font;
}

struct Painted {
    COLORREF text;
    COLORREF back;
    bool operator==(const Painted&) const = default;
};

// The colours the window hands a line when it is painted.
Painted PaintedColoursOf(HWND window, int id) {
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window, id))));
    LOGBRUSH logBrush{};
    ::GetObjectW(brush, sizeof(logBrush), &logBrush);
    const Painted colours{::GetTextColor(dc), logBrush.lbColor};
    ::DeleteDC(dc);
    return colours;
}

bool TopMost(HWND window) {
    return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Checks that a window shows a geometry: its place, its lines and their fonts.
void ExpectLaidOut(HWND window, const WarningGeometry& geometry) {
    EXPECT_EQ(WindowRectOf(window), geometry.window);
    const LabelGeometry* lines[] = {&geometry.topLine, &geometry.body, &geometry.bottomLine};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(::testing::Message() << "line " << kLineIds[i]);
        EXPECT_EQ(LineRectOf(window, kLineIds[i]), lines[i]->rect);
        const LOGFONTW font = FontOf(window, kLineIds[i]);
        EXPECT_EQ(font.lfHeight, -lines[i]->fontHeight);
        EXPECT_EQ(font.lfWeight, lines[i]->bold ? FW_BOLD : FW_NORMAL);
    }
}

using testing::FakeMonitors;

// Two monitors side by side, the right one at 150%, as a per-monitor aware program
// sees them on Windows (Wine gives every monitor the same DPI).
const std::vector<MonitorArea> kTwoMonitors{
    {.workArea = {0, 0, 1280, 984}, .dpi = 96},
    {.workArea = {1280, 0, 3200, 1040}, .dpi = 144},
};

TEST(WarningPanel, IsABorderlessHiddenToolWindowLaidOutForItsDpi) {
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(::testing::Message() << dpi << " dpi");
        const WarningGeometry geometry =
            WarningGeometryFor({.workArea = {0, 0, 1280, 800}, .dpi = dpi});
        WarningPanel panel(Instance(), geometry);
        ASSERT_TRUE(panel.Loaded());
        const HWND window = panel.Handle();
        EXPECT_FALSE(::IsWindowVisible(window));
        const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
        EXPECT_TRUE(style & WS_POPUP);
        EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
        EXPECT_EQ(exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST),
                  WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        ExpectLaidOut(window, geometry);
    }
    // 150%: a window, lines and fonts 1.5 times the 96 dpi ones.
    const WarningGeometry at144 = WarningGeometryFor({.workArea = {0, 0, 1280, 800}, .dpi = 144});
    WarningPanel panel(Instance(), at144);
    EXPECT_EQ(WindowRectOf(panel.Handle()), (PixelRect{339, 232, 941, 568}));
    EXPECT_EQ(FontOf(panel.Handle(), kLabel1Id).lfHeight, -45);
    EXPECT_EQ(FontOf(panel.Handle(), kStatusId).lfHeight, -36);
    EXPECT_EQ(FontOf(panel.Handle(), kTimerId).lfHeight, -24);
}

// The texts of a window read from the right: the window mirrored with its lines, every
// line read from the right (its English bottom line too) and centred in its area.
TEST(WarningPanel, ReadsFromTheRightWhenItsLanguageDoes) {
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(::testing::Message() << dpi << " dpi");
        const WarningGeometry geometry =
            WarningGeometryFor({.workArea = {0, 0, 2560, 1600}, .dpi = dpi});
        WarningPanel panel(Instance(), geometry);
        ASSERT_TRUE(panel.Loaded());
        panel.SetRightToLeft(true);
        panel.SetText(WarningLine::top, "אזהרה");
        panel.SetText(WarningLine::body,
                      "שמרו את העבודה שלכם עכשיו. המחשב PC-7 יינעל אחרי 5 דקות.");
        panel.SetText(WarningLine::bottom, "21 seconds remaining on PC-7");
        panel.WriteTexts();
        EXPECT_TRUE(panel.RightToLeft());
        EXPECT_TRUE(::GetWindowLongPtrW(panel.Handle(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        const TextAreas areas = TextAreasOf(geometry);
        const std::pair<WarningLine, PixelRect> lines[] = {{WarningLine::top, areas.topLine},
                                                           {WarningLine::body, areas.body},
                                                           {WarningLine::bottom, areas.bottomLine}};
        for (const auto& [line, area] : lines) {
            SCOPED_TRACE(static_cast<int>(line));
            const LineLayout& layout = panel.Layout(line);
            EXPECT_TRUE(layout.rightToLeft);
            ASSERT_FALSE(layout.lines.empty());
            for (const LaidOutLine& laid : layout.lines) {
                EXPECT_LE(std::abs(laid.ink.left + laid.ink.right - area.Width()), 1);
            }
            const int top = layout.lines.front().ink.top;
            const int bottom = layout.lines.back().ink.bottom;
            EXPECT_LE(std::abs(top + bottom - (area.top + area.bottom)), 1);
        }
        for (const int id : kLineIds) {
            EXPECT_TRUE(::GetWindowLongPtrW(::GetDlgItem(panel.Handle(), id), GWL_EXSTYLE) &
                        WS_EX_LAYOUTRTL);
        }
        // Back to left to right: an English line reads from the left again; a Hebrew one
        // still from the right, as its first letter says.
        panel.SetRightToLeft(false);
        EXPECT_FALSE(::GetWindowLongPtrW(panel.Handle(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        EXPECT_FALSE(panel.Layout(WarningLine::bottom).rightToLeft);
        EXPECT_TRUE(panel.Layout(WarningLine::body).rightToLeft);
    }
}

// "&" marks a mnemonic as the labels always did: not shown, its character underlined;
// "&&" shows one. The line still answers with the text as set.
TEST(WarningPanel, ShowsMnemonicMarksAsTheLabelsDid) {
    WarningPanel panel(Instance(), WarningGeometryFor({.workArea = {0, 0, 1280, 800}}));
    ASSERT_TRUE(panel.Loaded());
    panel.SetColours(ColoursFromSettings(Settings{}));
    panel.SetText(WarningLine::top, "&Save && go");
    panel.Show();
    const LineLayout& layout = panel.Layout(WarningLine::top);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(FromWide(layout.lines[0].text), "Save & go");
    EXPECT_EQ(layout.lines[0].underlined, (std::vector<std::size_t>{0}));
    EXPECT_EQ(TextOf(::GetDlgItem(panel.Handle(), kLabel1Id)), "&Save && go");
}

// Painted, a line's text stands where its layout says: the body's ink where the layout
// found it and centred in the body's area, the bottom line's in its band.
TEST(WarningPanel, DrawsItsTextWhereItLaidItOut) {
    const WarningGeometry geometry = WarningGeometryFor({.workArea = {0, 0, 1280, 800}, .dpi = 96});
    WarningPanel panel(Instance(), geometry);
    ASSERT_TRUE(panel.Loaded());
    panel.SetColours(ColoursFromSettings(Settings{}));
    panel.SetText(WarningLine::body, "You will be logged out when the timer expires.");
    panel.SetText(WarningLine::bottom, "21 seconds remaining on PC-7");
    panel.Show();
    const TextAreas areas = TextAreasOf(geometry);
    const std::pair<int, WarningLine> lines[] = {{kStatusId, WarningLine::body},
                                                 {kTimerId, WarningLine::bottom}};
    for (const auto& [id, line] : lines) {
        SCOPED_TRACE(id);
        const HWND control = ::GetDlgItem(panel.Handle(), id);
        RECT client{};
        ::GetClientRect(control, &client);
        // The line paints itself into a bitmap of its own, as on the screen.
        const HDC screen = ::GetDC(control);
        const HDC memory = ::CreateCompatibleDC(screen);
        const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
        const PixelRect area = line == WarningLine::body ? areas.body : areas.bottomLine;
        // Only the area's rows: the rows a neighbour overlaps, or that lie outside the
        // window, show what is there.
        const COLORREF back = ::GetPixel(memory, 1, area.top);
        int left = client.right, right = -1, top = client.bottom, bottom = -1;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                if (::GetPixel(memory, x, y) != back) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(control, screen);
        ASSERT_GE(right, 0) << "no text drawn";
        // The ink on the screen is the ink the layout found (within the faintest pixel
        // of an antialiased edge), and it is centred in the area.
        const LineLayout& layout = panel.Layout(line);
        PixelRect inked{client.right, client.bottom, 0, 0};
        for (const LaidOutLine& laid : layout.lines) {
            inked.left = std::min(inked.left, laid.ink.left);
            inked.top = std::min(inked.top, laid.ink.top);
            inked.right = std::max(inked.right, laid.ink.right);
            inked.bottom = std::max(inked.bottom, laid.ink.bottom);
        }
        EXPECT_LE(std::abs(left - inked.left), 1);
        EXPECT_LE(std::abs(right + 1 - inked.right), 1);
        EXPECT_LE(std::abs(top - inked.top), 1);
        EXPECT_LE(std::abs(bottom + 1 - inked.bottom), 1);
        EXPECT_LE(std::abs((left + right + 1) - (area.left + area.right)), 2);
        EXPECT_LE(std::abs((top + bottom + 1) - (area.top + area.bottom)), 2);
    }
}

TEST(WarningPanel, PaintsItsColoursAndFlashesTopAndBottomLines) {
    WarningPanel panel(Instance(), WarningGeometryFor({.workArea = {0, 0, 1280, 800}}));
    Settings settings;
    settings.BodyForeColor = "&H00FF00";
    panel.SetColours(ColoursFromSettings(settings));
    const HWND window = panel.Handle();
    EXPECT_EQ(PaintedColoursOf(window, kLabel1Id), (Painted{kWhite, kBlue170}));
    EXPECT_EQ(PaintedColoursOf(window, kStatusId), (Painted{RGB(0, 255, 0), kWhite}));
    EXPECT_EQ(PaintedColoursOf(window, kTimerId), (Painted{kWhite, kRed170}));

    panel.SetFlashPhase(1);
    EXPECT_EQ(PaintedColoursOf(window, kLabel1Id), (Painted{kBlue170, kWhite}));
    EXPECT_EQ(PaintedColoursOf(window, kStatusId), (Painted{RGB(0, 255, 0), kWhite}));
    EXPECT_EQ(PaintedColoursOf(window, kTimerId), (Painted{kRed170, kWhite}));
    panel.SetFlashPhase(0);
    EXPECT_EQ(PaintedColoursOf(window, kLabel1Id), (Painted{kWhite, kBlue170}));
}

TEST(WarningPanel, ShowsOnTopWithoutTakingTheFocusAndHidesAgain) {
    WarningPanel panel(Instance(), WarningGeometryFor({.workArea = {0, 0, 1280, 800}}));
    panel.SetText(WarningLine::top, "Achtung & Vorsicht");
    panel.SetText(WarningLine::bottom, "5 seconds remaining on PC");
    const HWND window = panel.Handle();
    EXPECT_EQ(TextOf(::GetDlgItem(window, kLabel1Id)), "Achtung & Vorsicht");
    EXPECT_EQ(TextOf(::GetDlgItem(window, kTimerId)), "5 seconds remaining on PC");

    const HWND foreground = ::GetForegroundWindow();
    panel.Show();
    panel.MakeTopMost();
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_TRUE(TopMost(window));
    EXPECT_EQ(::GetForegroundWindow(), foreground);
    EXPECT_NE(::GetActiveWindow(), window);
    // A click on it does not activate it either.
    EXPECT_EQ(::SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window),
                             MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);

    panel.MakeNotTopMost();
    panel.Hide();
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_FALSE(TopMost(window));
}

TEST(WarningPanel, ADpiChangeLaysItOutAgainCentredOnItsMonitor) {
    WarningPanel panel(Instance(), WarningGeometryFor({.workArea = {0, 0, 1280, 800}}));
    const HWND window = panel.Handle();
    const std::optional<MonitorArea> monitor = MonitorAreaOf(window);
    ASSERT_TRUE(monitor);
    // Windows' suggestion keeps the top left corner; the warning goes to the middle.
    RECT suggested{439, 288, 1041, 624};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    const WarningGeometry expected =
        WarningGeometryFor({.workArea = monitor->workArea, .dpi = 144});
    ExpectLaidOut(window, expected);
    EXPECT_EQ(panel.Geometry(), expected);
    EXPECT_EQ(panel.Geometry().window.Width(), 602);

    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    ExpectLaidOut(window, WarningGeometryFor({.workArea = monitor->workArea, .dpi = 96}));
}

TEST(WarningPanel, AForeignCloseOrDestroyLeavesItWorking) {
    WarningPanel panel(Instance(), WarningGeometryFor({.workArea = {0, 0, 1280, 800}}));
    panel.SetColours(ColoursFromSettings(Settings{}));
    for (const UINT message : {UINT{WM_NCDESTROY}, UINT{WM_DESTROY}, UINT{WM_CLOSE}}) {
        SCOPED_TRACE(::testing::Message() << "message " << message);
        EXPECT_EQ(::SendMessageW(panel.Handle(), message, 0, 0), 0);
        EXPECT_TRUE(::IsWindow(panel.Handle()));
    }
    EXPECT_EQ(PaintedColoursOf(panel.Handle(), kLabel1Id), (Painted{kWhite, kBlue170}));
    panel.Show();
    EXPECT_TRUE(::IsWindowVisible(panel.Handle()));
}

class WarningScreensTest : public ::testing::Test {
protected:
    void SetUp() override { monitors_.monitors = kTwoMonitors; }

    // Checks that every panel shows the same, at the place and size of its monitor.
    void ExpectOnEveryMonitor(WarningScreens& screens, bool visible) {
        ASSERT_EQ(screens.Count(), monitors_.monitors.size());
        for (std::size_t i = 0; i < screens.Count(); ++i) {
            SCOPED_TRACE(::testing::Message() << "monitor " << i);
            const HWND window = screens.Panel(i).Handle();
            ExpectLaidOut(window, WarningGeometryFor(monitors_.monitors[i]));
            EXPECT_EQ(::IsWindowVisible(window) != FALSE, visible);
            EXPECT_EQ(TopMost(window), visible);
            EXPECT_EQ(TextOf(window), "1");
            EXPECT_EQ(TextOf(::GetDlgItem(window, kLabel1Id)), "!!! WARNING !!!");
            EXPECT_EQ(TextOf(::GetDlgItem(window, kStatusId)), "You will be logged out.");
            EXPECT_EQ(TextOf(::GetDlgItem(window, kTimerId)), timer_);
            EXPECT_EQ(PaintedColoursOf(window, kLabel1Id), (Painted{kBlue170, kWhite}));
            EXPECT_EQ(PaintedColoursOf(window, kStatusId), (Painted{kRed170, kWhite}));
        }
    }

    void ShowWarning(WarningScreens& screens) {
        screens.SetText(WarningLine::top, "!!! WARNING !!!");
        screens.SetText(WarningLine::body, "You will be logged out.");
        screens.SetText(WarningLine::bottom, timer_);
        screens.SetTitle("1");
        screens.SetColours(ColoursFromSettings(Settings{}));
        screens.Show();
        screens.MakeTopMost();
        screens.SetFlashPhase(1);
    }

    FakeMonitors monitors_;
    std::string timer_ = "9 seconds remaining on PC";
};

TEST_F(WarningScreensTest, OneWarningOnEachMonitorAllTheSameShownAndHiddenTogether) {
    WarningScreens screens(Instance(), monitors_);
    EXPECT_EQ(monitors_.measured, 0);  // nothing measured or made before a warning
    EXPECT_EQ(screens.Count(), 0u);
    ShowWarning(screens);
    EXPECT_EQ(monitors_.measured, 1);
    ExpectOnEveryMonitor(screens, true);

    timer_ = "8 seconds remaining on PC";
    screens.SetText(WarningLine::bottom, timer_);
    screens.MakeNotTopMost();
    screens.Hide();
    ExpectOnEveryMonitor(screens, false);

    // Without a change of the displays, the next warning uses the same measures.
    screens.Show();
    EXPECT_EQ(monitors_.measured, 1);
}

TEST_F(WarningScreensTest, ChangedDisplaysAreMeasuredBeforeTheNextWarning) {
    WarningScreens screens(Instance(), monitors_);
    ShowWarning(screens);
    screens.MakeNotTopMost();
    screens.Hide();

    struct Change {
        const char* what;
        std::vector<MonitorArea> monitors;
    };
    const Change changes[] = {
        {"second monitor taken away", {kTwoMonitors[0]}},
        {"a monitor added on the left, higher up",
         {kTwoMonitors[0], {.workArea = {-1024, -300, 0, 468}, .dpi = 96}, kTwoMonitors[1]}},
        {"resolution lowered and scaling changed", {{.workArea = {0, 0, 800, 560}, .dpi = 120}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        monitors_.monitors = change.monitors;
        const int measuredBefore = monitors_.measured;
        screens.DisplaysChanged();
        EXPECT_EQ(monitors_.measured, measuredBefore);  // not while no warning shows
        screens.Show();
        screens.MakeTopMost();
        EXPECT_EQ(monitors_.measured, measuredBefore + 1);
        ExpectOnEveryMonitor(screens, true);
        screens.MakeNotTopMost();
        screens.Hide();
    }
}

TEST_F(WarningScreensTest, DisplaysChangingDuringTheWarningAreMeasuredAtOnce) {
    WarningScreens screens(Instance(), monitors_);
    ShowWarning(screens);
    monitors_.monitors.push_back({.workArea = {3200, 0, 4224, 768}, .dpi = 96});
    screens.DisplaysChanged();
    // The new monitor's warning shows what the others show, flashing in their phase.
    ExpectOnEveryMonitor(screens, true);
    monitors_.monitors = {{.workArea = {0, 0, 1024, 728}, .dpi = 96}};
    screens.DisplaysChanged();
    ExpectOnEveryMonitor(screens, true);
}

TEST(SystemMonitors, ReportTheScreensOfTheDisplayPrimaryFirst) {
    SystemMonitors system;
    const std::vector<MonitorArea> monitors = system.Monitors();
    ASSERT_FALSE(monitors.empty());
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(monitors[0].workArea, (PixelRect{work.left, work.top, work.right, work.bottom}));
    EXPECT_EQ(::GetSystemMetrics(SM_CMONITORS), static_cast<int>(monitors.size()));
    for (const MonitorArea& monitor : monitors) {
        // Wine gives every monitor the system DPI.
        EXPECT_EQ(monitor.dpi, SystemDpi());
        EXPECT_GT(monitor.workArea.Width(), 0);
        EXPECT_GT(monitor.workArea.Height(), 0);
    }
}

// The DPI of the whole Wine prefix (what Windows' display scaling sets) only reaches
// processes started after it is set: the test starts a second copy of itself that runs
// DISABLED_MeasuresAndLaysOutAtTheSystemDpi there.
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kExpectedDpiVariable[] = L"DOZEWARDEN_EXPECTED_DPI";
// Where the copy notes that it ran its test (a filter that matches nothing also exits 0).
constexpr wchar_t kRanMarkerVariable[] = L"DOZEWARDEN_DPI_TEST_RAN";

class PrefixDpi {
public:
    explicit PrefixDpi(DWORD dpi) {
        DWORD size = sizeof(saved_);
        had_ = ::RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD,
                              nullptr, &saved_, &size) == ERROR_SUCCESS;
        set_ = ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &dpi,
                                 sizeof(dpi)) == ERROR_SUCCESS;
    }
    ~PrefixDpi() {
        if (had_) {
            ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &saved_,
                              sizeof(saved_));
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
        }
    }
    PrefixDpi(const PrefixDpi&) = delete;
    PrefixDpi& operator=(const PrefixDpi&) = delete;
    bool Set() const { return set_; }

private:
    DWORD saved_ = 0;
    bool had_ = false;
    bool set_ = false;
};

// Runs the test exe again with a filter; returns its exit code.
DWORD RunSelf(const std::wstring& arguments) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return 0xFFFFFFFF;
    }
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0xFFFFFFFF;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return exitCode;
}

TEST(SystemDpi, At144DpiEveryMonitorAndItsWarningAreScaledByOneAndAHalf) {
    PrefixDpi prefix(144);
    ASSERT_TRUE(prefix.Set());
    wchar_t folder[MAX_PATH] = {};
    wchar_t marker[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(::GetTempFileNameW(folder, L"dzw", 0, marker), 0u);
    ::DeleteFileW(marker);
    ASSERT_TRUE(::SetEnvironmentVariableW(kExpectedDpiVariable, L"144"));
    ASSERT_TRUE(::SetEnvironmentVariableW(kRanMarkerVariable, marker));
    const DWORD exitCode = RunSelf(
        L"--gtest_also_run_disabled_tests "
        L"--gtest_filter=SystemDpi.DISABLED_MeasuresAndLaysOutAtTheSystemDpi");
    ::SetEnvironmentVariableW(kExpectedDpiVariable, nullptr);
    ::SetEnvironmentVariableW(kRanMarkerVariable, nullptr);
    EXPECT_EQ(exitCode, 0u) << "the copy at 144 dpi failed; its output is above";
    EXPECT_NE(::GetFileAttributesW(marker), INVALID_FILE_ATTRIBUTES) << "the copy ran no test";
    ::DeleteFileW(marker);
}

TEST(SystemDpi, DISABLED_MeasuresAndLaysOutAtTheSystemDpi) {
    const char* expected = std::getenv("DOZEWARDEN_EXPECTED_DPI");
    ASSERT_NE(expected, nullptr);
    const int dpi = std::atoi(expected);
    EXPECT_EQ(SystemDpi(), dpi);
    SystemMonitors system;
    const std::vector<MonitorArea> monitors = system.Monitors();
    ASSERT_FALSE(monitors.empty());
    for (const MonitorArea& monitor : monitors) {
        EXPECT_EQ(monitor.dpi, dpi);
    }
    WarningScreens screens(Instance(), system);
    screens.Show();
    ASSERT_EQ(screens.Count(), monitors.size());
    const HWND window = screens.Panel(0).Handle();
    const PixelRect rect = WindowRectOf(window);
    EXPECT_EQ(rect.Width(), 602);
    EXPECT_EQ(rect.Height(), 336);
    EXPECT_EQ(LineRectOf(window, kStatusId), (PixelRect{0, 72, 602, 266}));
    EXPECT_EQ(FontOf(window, kLabel1Id).lfHeight, -45);
    EXPECT_EQ(FontOf(window, kStatusId).lfHeight, -36);
    EXPECT_EQ(FontOf(window, kTimerId).lfHeight, -24);
    screens.Hide();
    wchar_t marker[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(kRanMarkerVariable, marker, MAX_PATH) > 0) {
        const HANDLE file = ::CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
        }
    }
}

}  // namespace
}  // namespace dozewarden::win32
