#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMonitors.h"
#include "common/WideText.h"
#include "window/frmMain.h"

namespace dozewarden::win32 {
namespace {

std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return FromWide(text);
}

struct PaintedColours {
    COLORREF text;
    COLORREF back;
};

// The colours the window hands a label when it is painted.
PaintedColours PaintedColoursOf(HWND window, int labelId) {
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window, labelId))));
    LOGBRUSH logBrush{};
    ::GetObjectW(brush, sizeof(logBrush), &logBrush);
    const PaintedColours colours{::GetTextColor(dc), logBrush.lbColor};
    ::DeleteDC(dc);
    return colours;
}

class NoEvents final : public WindowEvents {
public:
    void OnWheelTurned() override {}
    void OnWake() override {}
    void OnSessionReturn() override {}
    void OnTimerFailed(const CallFailure&) override {}
};

class WarningWindowTest : public ::testing::Test {
protected:
    // A loaded window that hands its events to nobody.
    struct LoadedForm {
        NoEvents events;
        frmMain form;
        explicit LoadedForm(const Settings& settings, MonitorSource* monitors = nullptr,
                            const ShownTexts* texts = nullptr)
            : form(settings, events, monitors, texts) {
            loaded = !form.Load(::GetModuleHandleW(nullptr)).failure;
        }
        bool loaded = false;
    };

    HWND Window() const { return ::FindWindowW(kWarningWindowClass, nullptr); }
    LONG_PTR ExStyle() const { return ::GetWindowLongPtrW(Window(), GWL_EXSTYLE); }

    Settings settings_;
};

// Under a language written from the right every warning reads from the right; under
// one written from the left none does.
TEST_F(WarningWindowTest, ReadsFromTheRightUnderARightToLeftLanguage) {
    for (const char* tag : {"ar", "he-IL", "en"}) {
        SCOPED_TRACE(tag);
        WindowLanguage language = EnglishTexts();
        language.tag = tag;
        const ShownTexts texts(language);
        LoadedForm loaded(settings_, nullptr, &texts);
        ASSERT_TRUE(loaded.loaded);
        ASSERT_GE(loaded.form.Warnings().Count(), 1u);
        const bool rightToLeft = std::string_view(tag) != "en";
        EXPECT_EQ(loaded.form.Warnings().Panel(0).RightToLeft(), rightToLeft);
        EXPECT_EQ((ExStyle() & WS_EX_LAYOUTRTL) != 0, rightToLeft);
        EXPECT_EQ(loaded.form.Warnings().Panel(0).Layout(WarningLine::body).rightToLeft,
                  rightToLeft);
    }
}

TEST_F(WarningWindowTest, LoadsHiddenWithTheSettingsTexts) {
    settings_.WarningCaption = "Achtung & Vorsicht";
    LoadedForm loaded(settings_);
    ASSERT_TRUE(loaded.loaded);
    const HWND window = Window();
    ASSERT_NE(window, nullptr);

    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(ExStyle() & WS_EX_TOOLWINDOW);  // no taskbar or Alt+Tab entry
    EXPECT_FALSE(ExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(TextOf(window), "Dozewarden");
    EXPECT_EQ(TextOf(::GetDlgItem(window, kLabel1Id)), "Achtung & Vorsicht");
    EXPECT_EQ(TextOf(::GetDlgItem(window, kStatusId)), "Logoff after idle 300 seconds.");
    EXPECT_EQ(TextOf(::GetDlgItem(window, kTimerId)), "");
}

TEST_F(WarningWindowTest, HidingFromTheTaskListSetsTheTitle) {
    settings_.HideFromTaskList = true;
    LoadedForm loaded(settings_);
    EXPECT_EQ(TextOf(Window()), "1");
}

TEST_F(WarningWindowTest, ShowsOnTopAndHidesAgain) {
    LoadedForm loaded(settings_);
    frmMain& form = loaded.form;
    form.Show();
    form.MakeTopMost();
    form.SetTimerText("60 seconds remaining on PC");
    EXPECT_TRUE(::IsWindowVisible(Window()));
    EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(TextOf(::GetDlgItem(Window(), kTimerId)), "60 seconds remaining on PC");

    form.MakeNotTopMost();
    form.Hide();
    EXPECT_FALSE(::IsWindowVisible(Window()));
    EXPECT_FALSE(ExStyle() & WS_EX_TOPMOST);
}

TEST_F(WarningWindowTest, PaintsTheSettingsColoursAndFlashesTopAndBottomLines) {
    settings_.BodyForeColor = "&H0000FF";  // stored ff0000: pure red
    LoadedForm loaded(settings_);
    frmMain& form = loaded.form;
    const HWND window = Window();
    constexpr COLORREF white = RGB(255, 255, 255);
    constexpr COLORREF red170 = RGB(170, 0, 0);
    constexpr COLORREF blue170 = RGB(0, 0, 170);

    auto top = PaintedColoursOf(window, kLabel1Id);
    auto body = PaintedColoursOf(window, kStatusId);
    auto bottom = PaintedColoursOf(window, kTimerId);
    EXPECT_EQ(top.text, white);
    EXPECT_EQ(top.back, blue170);
    EXPECT_EQ(body.text, RGB(255, 0, 0));
    EXPECT_EQ(body.back, white);
    EXPECT_EQ(bottom.text, white);
    EXPECT_EQ(bottom.back, red170);

    form.SetFlashing(true);
    ::SendMessageW(form.Handle(), WM_TIMER, tmrFlash, 0);
    top = PaintedColoursOf(window, kLabel1Id);
    body = PaintedColoursOf(window, kStatusId);
    bottom = PaintedColoursOf(window, kTimerId);
    EXPECT_EQ(top.text, blue170);
    EXPECT_EQ(top.back, white);
    EXPECT_EQ(body.text, RGB(255, 0, 0));
    EXPECT_EQ(bottom.text, red170);
    EXPECT_EQ(bottom.back, white);
    form.SetFlashing(false);
}

// The warning windows of this process, topmost first.
std::vector<HWND> WarningWindows() {
    std::vector<HWND> windows;
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, kWarningWindowClass, nullptr))) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == ::GetCurrentProcessId()) {
            windows.push_back(window);
        }
    }
    return windows;
}

TEST_F(WarningWindowTest, WarnsOnEveryMonitorInStepAndMeasuresAgainAfterADisplayChange) {
    testing::FakeMonitors monitors;
    monitors.monitors = {{.workArea = {0, 0, 1280, 1024}, .dpi = 96},
                         {.workArea = {1280, 0, 2304, 768}, .dpi = 144}};
    LoadedForm loaded(settings_, &monitors);
    ASSERT_TRUE(loaded.loaded);
    frmMain& form = loaded.form;
    ASSERT_EQ(WarningWindows().size(), 2u);  // made hidden at load

    form.Show();
    form.MakeTopMost();
    form.SetTimerText("9 seconds remaining on PC");
    form.SetFlashing(true);
    ::SendMessageW(form.Handle(), WM_TIMER, tmrFlash, 0);
    EXPECT_FALSE(::IsWindowVisible(form.Handle()));  // the program's own window never shows
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(::testing::Message() << "monitor " << i);
        const HWND window = form.Warnings().Panel(i).Handle();
        RECT rect{};
        ::GetWindowRect(window, &rect);
        const PixelRect expected = WarningGeometryFor(monitors.monitors[i]).window;
        EXPECT_EQ((PixelRect{rect.left, rect.top, rect.right, rect.bottom}), expected);
        EXPECT_TRUE(::IsWindowVisible(window));
        EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(TextOf(::GetDlgItem(window, kTimerId)), "9 seconds remaining on PC");
        EXPECT_EQ(PaintedColoursOf(window, kLabel1Id).text, RGB(0, 0, 170));  // inverted
    }
    form.SetFlashing(false);
    form.MakeNotTopMost();
    form.Hide();
    for (const HWND window : WarningWindows()) {
        EXPECT_FALSE(::IsWindowVisible(window));
    }

    // The second monitor is taken away and the first one's resolution lowered.
    monitors.monitors = {{.workArea = {0, 0, 1024, 728}, .dpi = 96}};
    ::SendMessageW(form.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    form.Show();
    const std::vector<HWND> windows = WarningWindows();
    ASSERT_EQ(windows.size(), 1u);
    RECT rect{};
    ::GetWindowRect(windows[0], &rect);
    EXPECT_EQ((PixelRect{rect.left, rect.top, rect.right, rect.bottom}),
              (PixelRect{311, 252, 712, 476}));
    EXPECT_TRUE(::IsWindowVisible(windows[0]));
    form.Hide();

    // A taskbar that moves changes the work area too.
    monitors.monitors = {{.workArea = {0, 40, 1024, 768}, .dpi = 96}};
    ::SendMessageW(form.Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    form.Show();
    ::GetWindowRect(WarningWindows().at(0), &rect);
    EXPECT_EQ(rect.top, 40 + (728 - 224) / 2);
}

}  // namespace
}  // namespace dozewarden::win32
