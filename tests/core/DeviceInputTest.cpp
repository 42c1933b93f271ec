#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "idle/DeviceInput.h"
#include "idle/IdleMonitor.h"
#include "settings/Settings.h"

namespace dozewarden {
namespace {

using Kind = InputEvent::Kind;

TEST(DeviceInput, InjectedEventsChangeNothingAndDeviceEventsAreActivity) {
    struct Row {
        const char* what;
        InputEvent event;
    };
    const Row rows[] = {
        {"key", {Kind::kKey, false, 2000, {}}},
        {"button", {Kind::kButton, false, 2000, {10, 10}}},
        {"move", {Kind::kMove, false, 2000, {11, 10}}},
        {"wheel", {Kind::kWheel, false, 2000, {10, 10}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DeviceInput input(1000, {10, 10});
        InputEvent injected = row.event;
        injected.injected = true;
        injected.point = {500, 500};
        input.Note(injected);
        EXPECT_EQ(input.LastInputTick(), 1000u);
        EXPECT_EQ(input.Cursor(), (CursorPosition{10, 10}));
        EXPECT_FALSE(input.TakeWheelTurned());

        input.Note(row.event);
        EXPECT_EQ(input.LastInputTick(), 2000u);
        const CursorPosition moved =
            row.event.kind == Kind::kKey ? CursorPosition{10, 10} : row.event.point;
        EXPECT_EQ(input.Cursor(), moved);
        EXPECT_EQ(input.TakeWheelTurned(), row.event.kind == Kind::kWheel);
        EXPECT_FALSE(input.TakeWheelTurned());  // a turn is reported once
        EXPECT_EQ(input.KeyState(0x41), 0);
    }
}

TEST(DeviceInput, ADeviceEventInTheSameMillisecondStillChangesTheTick) {
    DeviceInput input(1000, {});
    input.Note({Kind::kKey, false, 1000, {}});
    EXPECT_NE(input.LastInputTick(), 1000u);
}

TEST(DeviceInput, DroppedInjectedInputIsReportedOnceUntilAskedToReportAgain) {
    DeviceInput input(0, {});
    EXPECT_FALSE(input.TakeInjectedDropped());
    for (int i = 0; i < 100; ++i) {
        input.Note({Kind::kMove, true, static_cast<std::uint32_t>(i), {i, i}});
    }
    EXPECT_TRUE(input.TakeInjectedDropped());
    input.Note({Kind::kMove, true, 200, {1, 1}});
    EXPECT_FALSE(input.TakeInjectedDropped());
    // The user's own input restarts the count, however often: no new report.
    for (std::uint32_t tick = 300; tick < 310; ++tick) {
        input.Note({Kind::kKey, false, tick, {}});
        input.Note({Kind::kKey, true, tick, {}});
        EXPECT_FALSE(input.TakeInjectedDropped());
    }
    // After an action, the next injected input is worth a new report.
    input.ReportInjectedAgain();
    EXPECT_FALSE(input.TakeInjectedDropped());
    input.Note({Kind::kKey, true, 400, {}});
    EXPECT_TRUE(input.TakeInjectedDropped());
}

TEST(DeviceInput, TellsWhetherTheHooksSawAnyEvent) {
    DeviceInput input(0, {});
    EXPECT_FALSE(input.TakeEventSeen());
    input.Note({Kind::kMove, true, 5, {1, 1}});
    EXPECT_TRUE(input.TakeEventSeen());
    EXPECT_FALSE(input.TakeEventSeen());
    input.Note({Kind::kKey, false, 6, {}});
    EXPECT_TRUE(input.TakeEventSeen());
}

class NullWindow final : public WarningWindow {
public:
    bool visible = false;
    void SetStatusText(const std::string&) override {}
    void SetTimerText(const std::string&) override {}
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void SetFlashing(bool) override {}
    void MakeTopMost() override {}
    void MakeNotTopMost() override {}
};

class CountingAction final : public TimeoutActionRunner {
public:
    std::vector<std::int32_t> calls;
    ActionOutcome RunTimeoutAction(std::int32_t seconds) override {
        calls.push_back(seconds);
        return ActionOutcome::kDone;
    }
    ActionOutcome RetryTimeoutAction(std::int32_t) override { return ActionOutcome::kDone; }
};

class StepClock final : public Clock {
public:
    std::uint64_t now = 1'000'000;
    std::uint64_t NowMilliseconds() override { return now; }
    std::string DateTimeText() override { return "now"; }
};

// The idle monitor fed from the devices only: a jiggler's moves every few seconds do
// not keep the session alive, the mouse's do.
TEST(DeviceInput, InjectedMovesDoNotKeepTheSessionAliveAndDeviceMovesDo) {
    for (const bool injected : {true, false}) {
        SCOPED_TRACE(injected ? "injected moves" : "device moves");
        Settings settings;
        settings.TimeoutSeconds = 30;
        settings.WarningSeconds = 10;
        StepClock clock;
        DeviceInput input(static_cast<std::uint32_t>(clock.now), {640, 400});
        NullWindow window;
        CountingAction action;
        IdleMonitor monitor(settings, input, clock, window, action);
        bool everShown = false;
        for (int second = 0; second < 120; ++second) {
            if (second % 4 == 3) {
                const int x = 640 + (second % 8 == 3 ? 1 : 0);
                input.Note(
                    {Kind::kMove, injected, static_cast<std::uint32_t>(clock.now), {x, 400}});
            }
            monitor.CheckIdle();
            everShown = everShown || window.visible;
            clock.now += 1000;
        }
        EXPECT_EQ(action.calls.empty(), !injected);
        EXPECT_EQ(everShown, injected);
    }
}

}  // namespace
}  // namespace dozewarden
