#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "idle/HoldOffRule.h"
#include "idle/IdleMonitor.h"
#include "service/GuardKeeper.h"
#include "settings/Settings.h"
#include "startup/ExitCodes.h"

namespace dozewarden {
namespace {

constexpr const char* kActivityText = "status: User pressed a key or moved the mouse";

// Key states, cursor and wheel as a test sets them. Like the real key-state query, a
// query clears the key's pressed-since bit.
class FakeInput final : public InputSource {
public:
    std::optional<std::uint32_t> lastInputTick;  // empty: the system reports none
    std::map<int, std::uint16_t> keys;
    std::optional<CursorPosition> cursor = CursorPosition{};
    bool wheelTurned = false;
    std::vector<int> queriedKeys;
    int wheelQueries = 0;
    int cursorQueries = 0;

    void Tap(int virtualKey) { keys[virtualKey] = 0x0001; }

    std::optional<std::uint32_t> LastInputTick() override { return lastInputTick; }
    std::int16_t KeyState(int virtualKey) override {
        queriedKeys.push_back(virtualKey);
        const auto key = keys.find(virtualKey);
        if (key == keys.end()) {
            return 0;
        }
        const std::uint16_t word = key->second;
        key->second = static_cast<std::uint16_t>(word & ~0x0001u);
        return static_cast<std::int16_t>(word);
    }
    std::optional<CursorPosition> Cursor() override {
        ++cursorQueries;
        return cursor;
    }
    bool TakeWheelTurned() override {
        ++wheelQueries;
        const bool turned = wheelTurned;
        wheelTurned = false;
        return turned;
    }
};

class FakeClock final : public Clock {
public:
    std::uint64_t now = 5'000'000;
    int reads = 0;

    std::uint64_t NowMilliseconds() override {
        ++reads;
        return now;
    }
    std::string DateTimeText() override { return "3/4/2025 11:59:58 PM"; }
};

class RecordingWindow final : public WarningWindow {
public:
    std::vector<std::string> log;
    std::vector<std::string> timerTexts;
    bool visible = false;
    bool flashing = false;

    void SetStatusText(const std::string& text) override { log.push_back("status: " + text); }
    void SetTimerText(const std::string& text) override {
        log.push_back("timer: " + text);
        timerTexts.push_back(text);
    }
    void Show() override {
        log.push_back("show");
        visible = true;
    }
    void Hide() override {
        log.push_back("hide");
        visible = false;
    }
    void SetFlashing(bool enabled) override {
        log.push_back(enabled ? "flashing on" : "flashing off");
        flashing = enabled;
    }
    void MakeTopMost() override { log.push_back("topmost"); }
    void MakeNotTopMost() override { log.push_back("not topmost"); }
};

class RecordingAction final : public TimeoutActionRunner {
public:
    std::vector<std::int32_t> calls;    // first attempts
    std::vector<std::int32_t> retries;  // further attempts
    int failuresLeft = 0;               // attempts that fail before one succeeds
    bool locks = false;                 // an attempt that works locks the session

    ActionOutcome RunTimeoutAction(std::int32_t seconds) override {
        calls.push_back(seconds);
        return Outcome();
    }
    ActionOutcome RetryTimeoutAction(std::int32_t seconds) override {
        retries.push_back(seconds);
        return Outcome();
    }

private:
    ActionOutcome Outcome() {
        if (failuresLeft == 0) return locks ? ActionOutcome::kLocked : ActionOutcome::kDone;
        --failuresLeft;
        return ActionOutcome::kFailed;
    }
};

class FakeDisplay final : public DisplayRequests {
public:
    bool keptOn = false;
    int asked = 0;
    bool DisplayKeptOn() override {
        ++asked;
        return keptOn;
    }
};

class RecordingNotes final : public MonitorNotes {
public:
    int countingBegan = 0;
    int displayHolds = 0;
    void CountingBegan() override { ++countingBegan; }
    void DisplayHoldBegan() override { ++displayHolds; }
};

// A monitor wired to fakes; each check is followed by one second on the clock.
struct MonitorRig {
    Settings settings = [] {
        Settings s;
        s.ComputerName = "DESK-7";
        return s;
    }();
    FakeInput input;
    FakeClock clock;
    RecordingWindow window;
    RecordingAction action;
    FakeDisplay display;
    RecordingNotes notes;
    // Set for a rig whose monitor follows an earlier guard of the session.
    std::optional<std::uint64_t> guardedSince;
    std::optional<IdleFacts> carried;
    IdleMonitor monitor{settings, input, clock, window, action, {&display, &notes}, guardedSince,
                        carried};

    MonitorRig() = default;
    explicit MonitorRig(std::optional<std::uint64_t> since,
                        std::optional<IdleFacts> facts = std::nullopt)
        : guardedSince(since), carried(facts) {}

    void Check() {
        monitor.CheckIdle();
        clock.now += 1000;
    }
    void Checks(int count) {
        for (int i = 0; i < count; ++i) {
            Check();
        }
    }
    // A check on which the mouse moved, starting a new idle period.
    void ActiveCheck() {
        input.cursor = CursorPosition{input.cursor.value_or(CursorPosition{}).x + 1, 0};
        Check();
    }
    bool CheckSeesActivity() {
        window.log.clear();
        Check();
        return std::find(window.log.begin(), window.log.end(), kActivityText) != window.log.end();
    }
    // Number of checks until done() holds after one; -1 if it never does.
    int ChecksUntil(const std::function<bool()>& done, int limit = 100'000) {
        for (int i = 1; i <= limit; ++i) {
            Check();
            if (done()) {
                return i;
            }
        }
        return -1;
    }
};

class IdleMonitorTest : public testing::Test, protected MonitorRig {};

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    struct Row {
        float value;
        std::int32_t rounded;
    };
    const Row rows[] = {
        {0.0f, 0},
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {0.49f, 0},
        {0.51f, 1},
        {239.5f, 240},
        {240.5f, 240},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-2.51f, -3},
        {1e10f, std::numeric_limits<std::int32_t>::max()},
        {-1e10f, std::numeric_limits<std::int32_t>::min()},
        {std::nanf(""), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RoundHalfEven(row.value), row.rounded);
    }
}

TEST(IdleMonitorFirstCheck, IsActivityUnlessTheCursorStandsAtTheOrigin) {
    struct Row {
        CursorPosition cursor;
        bool active;
    };
    const Row rows[] = {{{0, 0}, false}, {{0, 1}, true}, {{3, 0}, true}, {{-1, -1}, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "(" << row.cursor.x << ", " << row.cursor.y << ")");
        MonitorRig rig;
        rig.input.cursor = row.cursor;
        EXPECT_EQ(rig.CheckSeesActivity(), row.active);
    }
}

TEST_F(IdleMonitorTest, WarnsForTheLastMinuteCountsDownAndActsOnceAtTheLimit) {
    ActiveCheck();
    // The status uses the idle time stored by the previous check: check 240 shows 239.
    Checks(240);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.log.back(), "status: 239 second(s) have passed on idle");

    window.log.clear();
    Check();
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "status: 240 second(s) have passed on idle",
                              "show",
                              "flashing on",
                              "topmost",
                              "status: You will be logged out when the timer expires.",
                              "timer: 60 seconds remaining on DESK-7",
                          }));

    Checks(59);
    EXPECT_TRUE(action.calls.empty());
    Check();
    EXPECT_EQ(action.calls, std::vector<std::int32_t>{300});

    std::vector<std::string> countdown(61);
    for (int remaining = 60; remaining >= 0; --remaining) {
        countdown[static_cast<std::size_t>(60 - remaining)] =
            std::to_string(remaining) + " seconds remaining on DESK-7";
    }
    EXPECT_EQ(window.timerTexts, countdown);

    // An action that leaves the session alone: the count goes on below zero, the warning
    // stays up, and the action does not run again in this idle period.
    Checks(100);
    EXPECT_EQ(window.timerTexts.back(), "-100 seconds remaining on DESK-7");
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.flashing);
    EXPECT_EQ(action.calls, std::vector<std::int32_t>{300});
    EXPECT_EQ(clock.reads, 1 + 240 + 1 + 60 + 100);
}

TEST_F(IdleMonitorTest, ActivityDuringTheWarningHidesItAndRestartsTheCount) {
    ActiveCheck();
    Checks(250);
    ASSERT_TRUE(window.visible);

    window.log.clear();
    input.Tap('A');
    Check();
    // The check renews nothing of the warning; it only takes it down.
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              kActivityText,
                              "not topmost",
                              "flashing off",
                              "hide",
                          }));
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(window.flashing);
    EXPECT_EQ(monitor.State().IdleSeconds, 0.0f);

    EXPECT_EQ(ChecksUntil([&] { return window.visible; }), 241);
    EXPECT_EQ(window.timerTexts.back(), "60 seconds remaining on DESK-7");
    EXPECT_TRUE(action.calls.empty());
}

TEST_F(IdleMonitorTest, ReturnAfterTheActionEndsTheIdlePeriodAndAllowsAnotherAction) {
    ActiveCheck();
    Checks(301);
    ASSERT_EQ(action.calls, std::vector<std::int32_t>{300});

    window.log.clear();
    ActiveCheck();
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "status: Computer stopped being IDLE at 3/4/2025 11:59:58 PM",
                              "hide",
                              kActivityText,
                              "not topmost",
                              "flashing off",
                              "hide",
                          }));
    EXPECT_FALSE(monitor.State().ActionTaken);

    EXPECT_EQ(ChecksUntil([&] { return action.calls.size() == 2; }), 301);
    EXPECT_EQ(action.calls, (std::vector<std::int32_t>{300, 300}));
}

TEST(IdleMonitorLimit, ZeroOrNegativeTimeoutActsOnTheFirstIdleCheckWithZeroSeconds) {
    for (const std::int64_t timeout : {std::int64_t{0}, std::int64_t{-5},
                                       std::int64_t{std::numeric_limits<std::int32_t>::min()}}) {
        SCOPED_TRACE(timeout);
        MonitorRig rig;
        rig.settings.TimeoutSeconds = timeout;
        rig.ActiveCheck();
        EXPECT_TRUE(rig.action.calls.empty());
        rig.Check();
        EXPECT_EQ(rig.action.calls, std::vector<std::int32_t>{0});
        rig.Checks(5);
        EXPECT_EQ(rig.action.calls, std::vector<std::int32_t>{0});
    }
}

TEST(IdleMonitorWarning, ShowsFromTheFirstWholeSecondWhenAsLongAsTheTimeoutLessOne) {
    struct Row {
        std::int64_t warning;
        int checksUntilShown;  // after the check with activity
        std::string firstCount;
    };
    const Row rows[] = {
        {8, 3, "8 seconds remaining on DESK-7"},  // one second later, for contrast
        {9, 2, "9 seconds remaining on DESK-7"},
        {10, 2, "9 seconds remaining on DESK-7"},
        {1000, 2, "9 seconds remaining on DESK-7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.warning);
        MonitorRig rig;
        rig.settings.TimeoutSeconds = 10;
        rig.settings.WarningSeconds = row.warning;
        rig.ActiveCheck();
        EXPECT_EQ(rig.ChecksUntil([&] { return rig.window.visible; }), row.checksUntilShown);
        EXPECT_EQ(rig.window.timerTexts.front(), row.firstCount);
    }
}

TEST_F(IdleMonitorTest, TimeAsleepCountsAsIdleTime) {
    ActiveCheck();
    Checks(10);
    clock.now += 8ull * 60 * 60 * 1000;

    // The check after waking stores the long idle time; the next one warns and acts.
    Check();
    EXPECT_TRUE(action.calls.empty());
    EXPECT_FALSE(window.visible);
    Check();
    EXPECT_EQ(action.calls, std::vector<std::int32_t>{28'811});
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.timerTexts.back(), "-28511 seconds remaining on DESK-7");
}

TEST(IdleMonitorClock, LargeClockReadingsBehaveLikeAnyOther) {
    const auto run = [](std::uint64_t start) {
        auto rig = std::make_unique<MonitorRig>();
        rig->clock.now = start;
        rig->ActiveCheck();
        rig->Checks(310);
        rig->ActiveCheck();
        rig->Checks(5);
        return rig;
    };
    const auto baseline = run(1000);
    ASSERT_EQ(baseline->action.calls, std::vector<std::int32_t>{300});

    const std::uint64_t day = 24ull * 60 * 60 * 1000;
    const std::uint64_t starts[] = {
        30 * day - 150'000,      // a period across a midnight
        (1ull << 32) - 150'000,  // across the wrap of a 32-bit millisecond tick
        (1ull << 62) - 150'000,
    };
    for (const std::uint64_t start : starts) {
        SCOPED_TRACE(start);
        const auto rig = run(start);
        EXPECT_EQ(rig->window.log, baseline->window.log);
        EXPECT_EQ(rig->action.calls, baseline->action.calls);
    }
}

TEST(IdleMonitorKeys, AWordWithThePressedSinceBitIsActivity) {
    struct Row {
        std::uint16_t word;
        bool active;
    };
    const Row rows[] = {
        {0x8001, true},   // down and newly pressed
        {0x0001, true},   // tapped and released since the previous check
        {0x8000, false},  // held down, no new press
        {0x0000, false},
    };
    for (const Row& row : rows) {
        for (const int virtualKey : {1, int{'A'}, 255, 256}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << "word 0x" << row.word << " key 0x" << virtualKey);
            MonitorRig rig;
            rig.Check();
            rig.input.keys[virtualKey] = row.word;
            EXPECT_EQ(rig.CheckSeesActivity(), row.active);
        }
    }
}

TEST_F(IdleMonitorTest, AKeyHeldDownThroughTheWholePeriodDoesNotStopTheAction) {
    input.keys[0x10] = 0x8000;
    Checks(302);
    EXPECT_EQ(action.calls, std::vector<std::int32_t>{300});
}

TEST_F(IdleMonitorTest, EveryKeyIsQueriedOnEveryScanAlsoAfterAPress) {
    std::vector<int> allKeys(256);
    std::iota(allKeys.begin(), allKeys.end(), 1);

    input.Tap(1);
    input.Tap(100);
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_EQ(input.queriedKeys, allKeys);

    // Both presses were taken by the first scan and are not reported again.
    input.queriedKeys.clear();
    EXPECT_FALSE(CheckSeesActivity());
    EXPECT_EQ(input.queriedKeys, allKeys);
}

TEST_F(IdleMonitorTest, AWheelTurnIsActivityAndIsAskedForOnEveryCheck) {
    Check();
    input.wheelTurned = true;
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_FALSE(CheckSeesActivity());

    // Asked even when a key already showed activity, so the turn is not reported later.
    input.Tap('B');
    input.wheelTurned = true;
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_FALSE(CheckSeesActivity());
    EXPECT_EQ(input.wheelQueries, 5);
}

TEST_F(IdleMonitorTest, AFailedCursorQueryIsNoMovement) {
    input.cursor = CursorPosition{5, 5};
    EXPECT_TRUE(CheckSeesActivity());
    input.cursor.reset();
    EXPECT_FALSE(CheckSeesActivity());
    input.cursor = CursorPosition{5, 5};
    EXPECT_FALSE(CheckSeesActivity());  // the last position was kept
    input.cursor = CursorPosition{6, 5};
    EXPECT_TRUE(CheckSeesActivity());

    // Nor does it end the idle period after an action.
    Checks(302);
    ASSERT_EQ(action.calls.size(), 1u);
    input.cursor.reset();
    EXPECT_FALSE(CheckSeesActivity());
    EXPECT_TRUE(monitor.State().ActionTaken);
}

TEST_F(IdleMonitorTest, AChangedLastInputTickIsActivityAndReplacesTheKeyScan) {
    input.lastInputTick = 7;
    Check();  // the first reading has nothing to compare with: the keys tell
    EXPECT_EQ(input.queriedKeys.size(), 256u);
    EXPECT_EQ(monitor.State().LastInputTick, std::optional<std::uint32_t>{7});

    // With a tick to compare, no key is queried; a tap whose pressed-since bit
    // another program took still moves the tick.
    input.queriedKeys.clear();
    EXPECT_FALSE(CheckSeesActivity());
    input.lastInputTick = 8;
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_FALSE(CheckSeesActivity());
    // Compared for change, not growth: injected input can carry an older tick.
    input.lastInputTick = 3;
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_TRUE(input.queriedKeys.empty());

    // Beside a still tick, a cursor that moved is a program's move (SetCursorPos moves no
    // input time): no activity, and the cursor is not even asked.
    const int cursorQueries = input.cursorQueries;
    input.cursor = CursorPosition{1, 1};
    EXPECT_FALSE(CheckSeesActivity());
    EXPECT_EQ(input.cursorQueries, cursorQueries);
    input.cursor = CursorPosition{2, 1};
    input.lastInputTick = 4;
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_EQ(input.cursorQueries, cursorQueries + 1);

    // A tick that cannot be read brings back the scan on every check, and a check
    // after that has no earlier tick to compare with either. The cursor, unasked while
    // the tick stood still, tells again: a move since then counts.
    EXPECT_FALSE(CheckSeesActivity());
    input.lastInputTick.reset();
    input.cursor = CursorPosition{3, 1};
    EXPECT_TRUE(CheckSeesActivity());
    input.queriedKeys.clear();
    Checks(2);
    EXPECT_EQ(input.queriedKeys.size(), 512u);
    input.lastInputTick = 9;
    input.Tap(0x20);
    EXPECT_TRUE(CheckSeesActivity());
    EXPECT_EQ(input.queriedKeys.size(), 768u);
}

TEST_F(IdleMonitorTest, AKeyTappedEveryFewSecondsKeepsTheWarningAwayThoughItsBitIsTaken) {
    settings.TimeoutSeconds = 10;
    settings.WarningSeconds = 5;
    input.lastInputTick = 1;
    ActiveCheck();
    for (int second = 1; second <= 60; ++second) {
        if (second % 4 == 0) {
            // The tap moves the tick; its pressed-since bit went to another program.
            input.lastInputTick = static_cast<std::uint32_t>(clock.now - 300);
        }
        Check();
        ASSERT_FALSE(window.visible) << "second " << second;
    }
    EXPECT_TRUE(action.calls.empty());
}

// The tick that showing the warning can move, as the user's input or not.
TEST(IdleMonitorOwnWarning, ATickMovedByTheWarningShowingIsNotActivity) {
    struct Row {
        const char* what;
        std::int64_t tickAfterShow;  // ms after the check that showed the warning
        bool cursorMoves;
        std::uint16_t keyWord;  // of one key at the check after the show
        bool active;
        bool programMovesBefore = false;  // the cursor, at every check until the show
    };
    const Row rows[] = {
        {"pointer at rest under the new window", 20, false, 0, false},
        {"the same, just before the next check", 1000, false, 0, false},
        {"input before the show", -5, false, 0, true},
        {"the cursor moved too", 20, true, 0, true},
        {"a key is down", 20, false, 0x8000, true},
        {"a key was tapped", 20, false, 0x0001, true},
        // While the tick stood still the cursor went unasked; the show takes its position.
        {"a program moved the cursor before the show", 20, false, 0, false, true},
        {"the same, then the user moved it", 20, true, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MonitorRig rig;
        rig.settings.TimeoutSeconds = 10;
        rig.settings.WarningSeconds = 5;
        rig.input.lastInputTick = 1;
        rig.ActiveCheck();
        const auto shown = [&] {
            if (row.programMovesBefore && !rig.window.visible) rig.input.cursor->y += 7;
            return rig.window.visible;
        };
        ASSERT_EQ(rig.ChecksUntil(shown), 6);
        const std::uint64_t shownAt = rig.clock.now - 1000;
        rig.input.lastInputTick =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(shownAt) + row.tickAfterShow);
        if (row.cursorMoves) rig.input.cursor->x += 1;
        if (row.keyWord != 0) rig.input.keys['K'] = row.keyWord;
        EXPECT_EQ(rig.CheckSeesActivity(), row.active);
        // Only the check right after the show is excused; later ticks are the user's.
        if (!row.active) {
            EXPECT_TRUE(rig.window.visible);
            rig.input.lastInputTick = *rig.input.lastInputTick + 1500;
            EXPECT_TRUE(rig.CheckSeesActivity());
        }
    }
}

TEST_F(IdleMonitorTest, AKeyTappedLongBeforeTheWarningDoesNotAnswerForItsShow) {
    settings.TimeoutSeconds = 6;
    settings.WarningSeconds = 3;
    input.lastInputTick = 1;
    ActiveCheck();
    Check();
    // A tap seen through the tick; its pressed-since bit stays unread.
    input.Tap('T');
    input.lastInputTick = static_cast<std::uint32_t>(clock.now - 500);
    EXPECT_TRUE(CheckSeesActivity());
    ASSERT_EQ(ChecksUntil([&] { return window.visible; }), 4);
    input.lastInputTick = static_cast<std::uint32_t>(clock.now - 990);
    EXPECT_FALSE(CheckSeesActivity());
}

TEST_F(IdleMonitorTest, TheWarningShowingUnderAStillPointerDoesNotDelayTheAction) {
    settings.TimeoutSeconds = 6;
    settings.WarningSeconds = 3;
    input.lastInputTick = 1;
    ActiveCheck();
    ASSERT_EQ(ChecksUntil([&] { return window.visible; }), 4);
    input.lastInputTick = static_cast<std::uint32_t>(clock.now - 990);
    EXPECT_EQ(ChecksUntil([&] { return !action.calls.empty(); }), 3);
    EXPECT_EQ(action.calls, std::vector<std::int32_t>{6});
}

TEST(IdleMonitorWarning, ACheckThatSeesActivityNeverShowsIt) {
    for (const std::int64_t timeout : {std::int64_t{1}, std::int64_t{300}}) {
        SCOPED_TRACE(timeout);
        MonitorRig rig;
        rig.settings.TimeoutSeconds = timeout;
        rig.settings.WarningSeconds = 1;
        rig.ActiveCheck();
        // The activity comes on the check at which the warning would show, again and again.
        for (int period = 0; period < 20; ++period) {
            rig.Checks(static_cast<int>(timeout) - 1);
            rig.window.log.clear();
            rig.ActiveCheck();
            EXPECT_EQ(std::count(rig.window.log.begin(), rig.window.log.end(), "show"), 0);
        }
        EXPECT_TRUE(rig.action.calls.empty());
    }
}

TEST_F(IdleMonitorTest, AFailedActionIsRetriedOnceAMinuteUntilItWorksOrTheUserReturns) {
    settings.TimeoutSeconds = 10;
    settings.WarningSeconds = 5;
    action.failuresLeft = 3;
    ActiveCheck();
    Checks(11);
    ASSERT_EQ(action.calls, std::vector<std::int32_t>{10});
    EXPECT_TRUE(monitor.State().ActionFailed);

    // The status line is the failure's from now on; the count goes on.
    window.log.clear();
    Checks(180);
    EXPECT_EQ(action.retries, (std::vector<std::int32_t>{70, 130, 190}));
    EXPECT_FALSE(monitor.State().ActionFailed);
    EXPECT_EQ(std::count_if(window.log.begin(), window.log.end(),
                            [](const std::string& line) { return line.rfind("status:", 0) == 0; }),
              0);
    EXPECT_EQ(window.timerTexts.back(), "-180 seconds remaining on DESK-7");
    EXPECT_TRUE(window.visible);

    // A success ends the retries; activity starts a new period with a first attempt.
    Checks(120);
    EXPECT_EQ(action.retries.size(), 3u);
    action.failuresLeft = 1;
    ActiveCheck();
    EXPECT_FALSE(window.visible);
    Checks(11 + 59);
    EXPECT_EQ(action.calls, (std::vector<std::int32_t>{10, 10}));
    EXPECT_EQ(action.retries.size(), 3u);
    ActiveCheck();
    EXPECT_FALSE(monitor.State().ActionFailed);
    Checks(11 + 60);
    EXPECT_EQ(action.retries.size(), 3u);  // the new period's first attempt worked
}

// WaitForFirstInput: a session that logged on by itself is not counted idle before
// anybody used it.
// After a lock that worked, nothing flashes or counts behind the lock screen, and the
// checks wait their longest; after a failed lock the retries keep the warning up and the
// checks come every second. The user's return ends the period either way.
TEST(IdleMonitorLock, BehindTheLockScreenNothingShowsAndTheChecksWait) {
    for (const int failures : {0, 2}) {
        SCOPED_TRACE(failures);
        MonitorRig rig;
        rig.settings.TimeoutSeconds = 10;
        rig.settings.WarningSeconds = 5;
        rig.action.locks = true;
        rig.action.failuresLeft = failures;
        rig.input.lastInputTick = 1;
        rig.Checks(12);
        ASSERT_EQ(rig.action.calls.size(), 1u);
        rig.window.log.clear();
        if (failures == 0) {
            EXPECT_FALSE(rig.window.visible);
            EXPECT_FALSE(rig.window.flashing);
            EXPECT_TRUE(rig.monitor.State().SessionLocked);
            EXPECT_EQ(rig.monitor.State().NextCheckDelay, 60'000u);
            rig.Checks(5);
            EXPECT_TRUE(rig.window.log.empty());  // no count, no status, no show
        } else {
            EXPECT_TRUE(rig.window.visible);
            EXPECT_EQ(rig.monitor.State().NextCheckDelay, 1000u);
            rig.Checks(130);
            EXPECT_EQ(rig.action.retries.size(), 2u);
            // The retry that worked locked the session: the warning goes.
            EXPECT_FALSE(rig.window.visible);
            EXPECT_EQ(rig.monitor.State().NextCheckDelay, 60'000u);
        }
        rig.input.lastInputTick = 2;
        rig.Check();
        EXPECT_FALSE(rig.monitor.State().SessionLocked);
        EXPECT_FALSE(rig.monitor.State().ActionTaken);
        EXPECT_EQ(rig.ChecksUntil([&] { return rig.action.calls.size() == 2; }), 11);
    }
}

// Someone unlocks the session or connects to it without a key or a button (a face, a
// saved connection) and leaves again: after a lock that worked, that is input, and the
// next idle period warns and acts again. Before it, the notice (which any program can
// send) holds nothing up.
TEST(IdleMonitorLock, AReturnToTheLockedSessionBeginsANewIdlePeriod) {
    struct Row {
        const char* what;
        int checksBeforeNotice;  // after the input that began the idle period
        bool newPeriod;
    };
    const Row rows[] = {
        {"after the lock", 15, true},
        {"during the warning", 7, false},
        {"before the warning", 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MonitorRig rig;
        rig.settings.TimeoutSeconds = 10;
        rig.settings.WarningSeconds = 5;
        rig.action.locks = true;
        rig.input.lastInputTick = 1;
        rig.ActiveCheck();
        rig.Checks(row.checksBeforeNotice);
        const std::size_t actions = rig.action.calls.size();
        rig.monitor.SessionReturned();
        rig.Check();
        EXPECT_EQ(rig.monitor.State().SessionLocked, false);
        if (row.newPeriod) {
            EXPECT_EQ(actions, 1u);
            EXPECT_FALSE(rig.monitor.State().ActionTaken);
            EXPECT_EQ(rig.ChecksUntil([&] { return rig.action.calls.size() == 2; }), 11);
        } else {
            // The count runs on from the input: the action at its time, once.
            EXPECT_EQ(actions, 0u);
            EXPECT_EQ(rig.ChecksUntil([&] { return rig.action.calls.size() == 1; }),
                      11 - row.checksBeforeNotice - 1);
        }
    }
}

// A change of the input's source (IgnoreInjectedInput turned on or off) reads other
// ticks and another cursor; the change itself is no input, but input the old source
// saw since the previous check still is.
TEST(IdleMonitorInputSource, AChangeOfSourceIsNoInputButCarriesInputSeenBefore) {
    struct Row {
        const char* what;
        bool inputBeforeChange;
    };
    for (const Row row : {Row{"nothing touched", false}, Row{"input just before", true}}) {
        SCOPED_TRACE(row.what);
        MonitorRig rig;
        FakeInput other;
        other.lastInputTick = 900;
        other.cursor = CursorPosition{5, 5};
        struct Switchable final : InputSource {
            InputSource* source;
            std::optional<std::uint32_t> LastInputTick() override { return source->LastInputTick(); }
            std::int16_t KeyState(int key) override { return source->KeyState(key); }
            std::optional<CursorPosition> Cursor() override { return source->Cursor(); }
            bool TakeWheelTurned() override { return source->TakeWheelTurned(); }
        } switchable;
        switchable.source = &rig.input;
        IdleMonitor monitor{rig.settings, switchable, rig.clock, rig.window, rig.action};
        rig.input.lastInputTick = 1;
        rig.input.cursor = CursorPosition{400, 300};
        for (int i = 0; i < 250; ++i) {
            monitor.CheckIdle();
            rig.clock.now += 1000;
        }
        ASSERT_TRUE(rig.window.visible);
        if (row.inputBeforeChange) rig.input.lastInputTick = 2;
        const auto before = switchable.LastInputTick();
        switchable.source = &other;
        monitor.InputSourceChanged(before);
        rig.window.log.clear();
        monitor.CheckIdle();
        const bool sawActivity = std::find(rig.window.log.begin(), rig.window.log.end(),
                                           kActivityText) != rig.window.log.end();
        EXPECT_EQ(sawActivity, row.inputBeforeChange);
        EXPECT_EQ(rig.window.visible, !row.inputBeforeChange);
        // The count runs on where it stood: the action comes on time.
        if (!row.inputBeforeChange) {
            for (int i = 0; i < 51; ++i) {
                rig.clock.now += 1000;
                monitor.CheckIdle();
            }
            EXPECT_EQ(rig.action.calls, std::vector<std::int32_t>{300});
        }
    }
}

TEST(IdleMonitorWaitForFirstInput, CountsFromTheFirstInputAfterStartOnly) {
    MonitorRig rig;
    rig.settings.WaitForFirstInput = true;
    rig.input.cursor = CursorPosition{400, 300};  // away from the origin, as usual
    rig.input.Tap(0x41);                          // pressed before the start
    rig.Checks(10'000);
    EXPECT_TRUE(rig.action.calls.empty());
    EXPECT_FALSE(rig.window.visible);
    EXPECT_EQ(rig.notes.countingBegan, 0);
    EXPECT_TRUE(rig.monitor.State().WaitingForInput);

    rig.ActiveCheck();
    EXPECT_EQ(rig.notes.countingBegan, 1);
    EXPECT_FALSE(rig.monitor.State().WaitingForInput);
    // From here on as without the option: the warning after 240 idle seconds, the
    // action at 300, and later input does not begin the count again.
    EXPECT_EQ(rig.ChecksUntil([&] { return rig.window.visible; }), 241);
    EXPECT_EQ(rig.ChecksUntil([&] { return !rig.action.calls.empty(); }), 60);
    EXPECT_EQ(rig.action.calls, std::vector<std::int32_t>{300});
    rig.ActiveCheck();
    EXPECT_EQ(rig.notes.countingBegan, 1);
}

TEST(IdleMonitorWaitForFirstInput, AnyKindOfInputBeginsTheCount) {
    struct Input {
        const char* what;
        std::optional<std::uint32_t> tick;  // empty: the keys are scanned instead
        std::function<void(MonitorRig&)> give;
    };
    const std::vector<Input> inputs = {
        {"cursor without a last-input tick", std::nullopt,
         [](MonitorRig& rig) {
             rig.input.cursor = CursorPosition{401, 300};
         }},
        {"key without a last-input tick", std::nullopt,
         [](MonitorRig& rig) { rig.input.Tap(0x20); }},
        {"wheel", 12, [](MonitorRig& rig) { rig.input.wheelTurned = true; }},
        {"last-input tick", 12, [](MonitorRig& rig) { rig.input.lastInputTick = 77; }},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        const auto& give = input.give;
        MonitorRig rig;
        rig.settings.WaitForFirstInput = true;
        rig.input.cursor = CursorPosition{400, 300};
        rig.input.lastInputTick = input.tick;
        rig.Checks(500);
        EXPECT_EQ(rig.notes.countingBegan, 0);
        give(rig);
        rig.Check();
        EXPECT_EQ(rig.notes.countingBegan, 1);
        EXPECT_EQ(rig.ChecksUntil([&] { return !rig.action.calls.empty(); }), 301);
    }
}

TEST(IdleMonitorWaitForFirstInput, OffCountsFromTheStart) {
    MonitorRig rig;
    rig.input.cursor = CursorPosition{0, 0};  // the first check sees no movement
    EXPECT_EQ(rig.ChecksUntil([&] { return !rig.action.calls.empty(); }), 302);
    EXPECT_EQ(rig.notes.countingBegan, 0);
}

// IgnoreWhileDisplayRequired: while a program keeps the display on, the idle time
// stands still and a warning that is up hides.
TEST_F(IdleMonitorTest, WhileTheDisplayIsKeptOnTheIdleTimeStandsStill) {
    settings.IgnoreWhileDisplayRequired = true;
    ActiveCheck();
    Checks(250);
    ASSERT_TRUE(window.visible);
    EXPECT_EQ(window.timerTexts.back(), "51 seconds remaining on DESK-7");

    display.keptOn = true;
    window.log.clear();
    Check();
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(window.flashing);
    EXPECT_EQ(notes.displayHolds, 1);
    Checks(5000);  // a long film
    EXPECT_TRUE(action.calls.empty());
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(),
                         "status: A program keeps the display on; the idle time waits"),
              1);

    // The count goes on from where it stood: the warning again at once, one second
    // further on, then the action at 300.
    display.keptOn = false;
    EXPECT_EQ(ChecksUntil([&] { return window.visible; }), 1);
    EXPECT_EQ(window.timerTexts.back(), "50 seconds remaining on DESK-7");
    EXPECT_EQ(ChecksUntil([&] { return !action.calls.empty(); }), 50);
    EXPECT_EQ(action.calls, std::vector<std::int32_t>{300});
}

TEST_F(IdleMonitorTest, AHoldIsReportedOncePerIdlePeriod) {
    settings.IgnoreWhileDisplayRequired = true;
    ActiveCheck();
    for (int hold = 0; hold < 3; ++hold) {
        display.keptOn = true;
        Checks(10);
        display.keptOn = false;
        Checks(10);
    }
    EXPECT_EQ(notes.displayHolds, 1);
    ActiveCheck();
    display.keptOn = true;
    Checks(3);
    EXPECT_EQ(notes.displayHolds, 2);
    // Input during a hold is activity as ever.
    window.log.clear();
    ActiveCheck();
    EXPECT_NE(std::find(window.log.begin(), window.log.end(), kActivityText), window.log.end());
    EXPECT_EQ(monitor.State().IdleSeconds, 0);
}

TEST(IdleMonitorDisplayRequests, NotAskedAndWithoutEffectWhenTheOptionIsOff) {
    MonitorRig rig;
    rig.display.keptOn = true;
    rig.ActiveCheck();
    EXPECT_EQ(rig.ChecksUntil([&] { return !rig.action.calls.empty(); }), 301);
    EXPECT_EQ(rig.display.asked, 0);
    EXPECT_EQ(rig.notes.displayHolds, 0);

    // With the option on but nothing to ask, the count runs as usual.
    Settings settings;
    settings.IgnoreWhileDisplayRequired = true;
    FakeInput input;
    FakeClock clock;
    RecordingWindow window;
    RecordingAction action;
    IdleMonitor monitor(settings, input, clock, window, action);
    for (int i = 0; i < 302 && action.calls.empty(); ++i) {
        monitor.CheckIdle();
        clock.now += 1000;
    }
    EXPECT_EQ(action.calls.size(), 1u);
}

// What a run of checks did and when, for comparing once-a-second checks with checks
// that wait as long as the monitor says they may.
struct RunRecord {
    std::uint64_t shownAt = 0;
    std::uint64_t actedAt = 0;
    std::vector<std::int32_t> actions;
    int checks = 0;
    bool operator==(const RunRecord&) const = default;
};

// Input that only the last-input tick reports, at the given milliseconds after start.
// With mouse set, each input moves the cursor as well.
RunRecord RunWithInputAt(const std::vector<std::uint64_t>& inputAt, bool waitAsAllowed,
                         std::int64_t timeout, std::int64_t warning, std::uint64_t length,
                         bool mouse = false) {
    MonitorRig rig;
    rig.settings.TimeoutSeconds = timeout;
    rig.settings.WarningSeconds = warning;
    const std::uint64_t start = rig.clock.now;
    rig.input.lastInputTick = static_cast<std::uint32_t>(start - 5000);
    RunRecord record;
    while (rig.clock.now < start + length) {
        for (const std::uint64_t at : inputAt) {
            if (start + at <= rig.clock.now &&
                rig.input.lastInputTick != static_cast<std::uint32_t>(start + at)) {
                rig.input.lastInputTick = static_cast<std::uint32_t>(start + at);
                if (mouse) rig.input.cursor->x += 1;
            }
        }
        rig.monitor.CheckIdle();
        ++record.checks;
        if (rig.window.visible && record.shownAt == 0) record.shownAt = rig.clock.now - start;
        if (!rig.action.calls.empty() && record.actedAt == 0) record.actedAt = rig.clock.now - start;
        rig.clock.now += waitAsAllowed ? rig.monitor.State().NextCheckDelay : 1000;
    }
    record.actions = rig.action.calls;
    return record;
}

TEST(IdleMonitorSchedule, WaitingChecksWarnAndActInTheSameSecondAsOnceASecond) {
    struct Row {
        const char* what;
        std::vector<std::uint64_t> inputAt;
        std::int64_t timeout;
        std::int64_t warning;
    };
    const Row rows[] = {
        {"no input", {}, 100, 30},
        {"input during long waits", {5'300, 47'900, 48'100, 110'000}, 100, 30},
        {"input just before a check", {59'999, 119'999}, 150, 20},
        {"a long limit", {1'000}, 600, 30},
        {"no warning period", {12'345}, 90, 0},
        {"a warning longer than the limit", {2'500}, 20, 60},
        {"a limit of zero", {3'000}, 0, 60},
    };
    for (const Row& row : rows) {
        // Keys and buttons move the tick alone; the mouse moves the cursor with it.
        for (const bool mouse : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << (mouse ? ", with the mouse" : ""));
            const std::uint64_t length =
                static_cast<std::uint64_t>(row.timeout) * 1000 + 150'000;
            RunRecord everySecond =
                RunWithInputAt(row.inputAt, false, row.timeout, row.warning, length, mouse);
            RunRecord waiting =
                RunWithInputAt(row.inputAt, true, row.timeout, row.warning, length, mouse);
            ASSERT_FALSE(everySecond.actions.empty());
            EXPECT_LE(waiting.checks, everySecond.checks);
            everySecond.checks = waiting.checks = 0;
            EXPECT_EQ(waiting, everySecond);
        }
    }
}

// A program moves the cursor while nobody is there; the check that finds the tick moved
// next must still start the idle period from the tick, not from its own moment.
TEST(IdleMonitorCursor, AProgramsMoveUnaskedLeavesTheTickToSayWhenTheInputCame) {
    MonitorRig rig;
    rig.settings.TimeoutSeconds = 600;
    rig.input.lastInputTick = 1;
    rig.Check();
    rig.Check();
    const int queries = rig.input.cursorQueries;
    rig.input.cursor = CursorPosition{300, 200};
    rig.clock.now += 30'000;  // the checks wait while the user is away
    EXPECT_FALSE(rig.CheckSeesActivity());
    EXPECT_EQ(rig.input.cursorQueries, queries);
    const std::uint64_t previousCheck = rig.clock.now - 1000;
    rig.input.lastInputTick = static_cast<std::uint32_t>(previousCheck + 4'200);
    rig.clock.now += 30'000;
    EXPECT_TRUE(rig.CheckSeesActivity());
    EXPECT_EQ(rig.monitor.State().IdleStart, previousCheck + 5'000);
}

TEST(IdleMonitorSchedule, FarFromTheWarningOneCheckAMinuteIsEnough) {
    const RunRecord minute = RunWithInputAt({}, true, 600, 30, 60'000);
    EXPECT_EQ(minute.checks, 1);
    const RunRecord twoMinutes = RunWithInputAt({30'000}, true, 600, 30, 120'000);
    EXPECT_EQ(twoMinutes.checks, 2);
}

TEST(IdleMonitorSchedule, ChecksEverySecondWithoutATickAndDuringTheWarning) {
    MonitorRig rig;
    rig.settings.TimeoutSeconds = 10;
    rig.settings.WarningSeconds = 5;
    rig.Check();
    EXPECT_EQ(rig.monitor.State().NextCheckDelay, 1000u);  // no tick at all
    rig.input.lastInputTick = 1;
    rig.Checks(2);
    EXPECT_EQ(rig.monitor.State().NextCheckDelay, 1000u);  // close to the warning
    rig.settings.TimeoutSeconds = 3600;
    rig.ActiveCheck();
    EXPECT_EQ(rig.monitor.State().NextCheckDelay, 60'000u);
    // Before the first input the next check comes as soon as an input now would need it.
    for (const auto& [timeout, delay] : {std::pair{std::int64_t{3}, 1000u},
                                         std::pair{std::int64_t{600}, 60'000u}}) {
        MonitorRig waiting;
        waiting.settings.WaitForFirstInput = true;
        waiting.settings.TimeoutSeconds = timeout;
        waiting.settings.WarningSeconds = 2;
        waiting.input.lastInputTick = 1;
        waiting.Checks(3);
        ASSERT_TRUE(waiting.monitor.State().WaitingForInput);
        EXPECT_EQ(waiting.monitor.State().NextCheckDelay, delay) << timeout;
    }
    // The display option looks every few seconds.
    rig.settings.IgnoreWhileDisplayRequired = true;
    rig.Check();
    EXPECT_EQ(rig.monitor.State().NextCheckDelay, 5'000u);
}

// A guard started again in a session that was already guarded: the user left `absent`
// seconds before the restart (their last input), the session's first guard started
// `guarded` seconds before the restart. Returns the absence (seconds since the last input)
// at the check that showed the warning and at the one that acted.
struct RestartTimes {
    int warned = -1;
    int acted = -1;
};
// warnedBefore: the guard before reported that its warning showed this many seconds of
// the same idle period.
RestartTimes AfterRestart(int absent, int guarded, std::optional<std::uint32_t> tickOverride = {},
                          bool waitForFirstInput = false, std::optional<int> warnedBefore = {}) {
    constexpr std::uint64_t kRestartAt = 9'000'000;
    std::optional<IdleFacts> facts;
    if (warnedBefore) {
        facts = IdleFacts{.periodInput = kRestartAt - static_cast<std::uint64_t>(absent) * 1000,
                          .heldMs = 0,
                          .warnedMs = static_cast<std::uint64_t>(*warnedBefore) * 1000};
    }
    MonitorRig rig(kRestartAt - static_cast<std::uint64_t>(guarded) * 1000, facts);
    rig.settings.WaitForFirstInput = waitForFirstInput;
    rig.clock.now = kRestartAt;
    const std::uint64_t lastInput = kRestartAt - static_cast<std::uint64_t>(absent) * 1000;
    rig.input.lastInputTick = tickOverride ? *tickOverride : static_cast<std::uint32_t>(lastInput);
    rig.input.cursor = CursorPosition{400, 300};  // where the user left it
    rig.input.Tap(0x41);                          // pressed long ago
    RestartTimes times;
    for (int check = 0; check < 2000 && times.acted < 0; ++check) {
        const int absence = static_cast<int>((rig.clock.now - lastInput) / 1000);
        rig.Check();
        if (times.warned < 0 && rig.window.visible) times.warned = absence;
        if (!rig.action.calls.empty()) times.acted = absence;
    }
    return times;
}

TEST(IdleMonitorRestart, CountsFromTheSessionsLastInputAtEveryPointOfTheIdlePeriod) {
    struct Row {
        int absent;  // seconds between the last input and the restart
        std::optional<int> warnedBefore;
        int warned;
        int acted;
    };
    // 300 s limit, 60 s warning: the warning at 240 s of absence, the action at 300 s
    // (each on the check after the idle time reached it, as for a guard that ran all
    // along). A restart inside the warning shows it at once, and acts only once the
    // warning has been on screen for the warning period, counting what the guard before
    // reported of it; a restart past the limit whose warning was up long enough acts at once.
    const Row rows[] = {
        {0, {}, 241, 301},      {1, {}, 241, 301},      {120, {}, 241, 301},
        {200, {}, 241, 301},    {239, {}, 241, 301},    {240, {}, 240, 301},
        {250, {}, 250, 311},    {299, {}, 299, 360},    {300, {}, 300, 361},
        {301, {}, 301, 362},    {5000, {}, 5000, 5061},
        // The guard before showed the warning for 10 s of a period 250 s old: on time.
        {250, 10, 250, 301},    {299, 30, 299, 330},    {301, 59, 301, 303},
        {301, 60, 301, 301},    {5000, 60, 5000, 5000}, {5000, 600, 5000, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.absent << " s absent, warned before "
                                        << row.warnedBefore.value_or(-1));
        const RestartTimes times = AfterRestart(row.absent, row.absent + 600, {}, false,
                                                row.warnedBefore);
        EXPECT_EQ(times.warned, row.warned);
        EXPECT_EQ(times.acted, row.acted);
    }
}

TEST(IdleMonitorRestart, NeverCountsFromBeforeTheSessionsFirstGuardNorWithoutATick) {
    // No input since the first guard started (under Wine the tick stays 0 until a pointer
    // moves over a window): from the first guard's start, here 200 s before the restart.
    RestartTimes times = AfterRestart(5000, 200, 0U);
    EXPECT_EQ(times.warned, 5000 - 200 + 241);
    EXPECT_EQ(times.acted, 5000 - 200 + 301);
    times = AfterRestart(500, 200);
    EXPECT_EQ(times.warned, 500 - 200 + 241);
    // A tick that cannot be read tells nothing: the count starts as at a first start.
    MonitorRig rig(1'000'000);
    rig.input.lastInputTick.reset();
    rig.input.cursor = CursorPosition{400, 300};
    EXPECT_TRUE(rig.CheckSeesActivity());
    EXPECT_EQ(rig.ChecksUntil([&] { return !rig.action.calls.empty(); }), 301);
}

TEST(IdleMonitorRestart, WithWaitForFirstInputInputBeforeTheRestartCountsAsTheFirst) {
    RestartTimes times = AfterRestart(100, 700, {}, true);
    EXPECT_EQ(times.warned, 241);
    EXPECT_EQ(times.acted, 301);
    // Input at the very tick the session's first guard started came before it, as for
    // that guard: the wait goes on.
    {
        MonitorRig atStart(4'000'000);
        atStart.settings.WaitForFirstInput = true;
        atStart.clock.now = 4'500'000;
        atStart.input.lastInputTick = 4'000'000U;
        atStart.input.cursor = CursorPosition{400, 300};
        atStart.Checks(2000);
        EXPECT_TRUE(atStart.action.calls.empty());
        EXPECT_TRUE(atStart.monitor.State().WaitingForInput);
    }
    // No input since the session's first guard started: the wait goes on, as it did.
    MonitorRig rig(4'000'000);
    rig.settings.WaitForFirstInput = true;
    rig.clock.now = 4'500'000;
    rig.input.lastInputTick = 3'900'000U;
    rig.input.cursor = CursorPosition{400, 300};
    rig.Checks(2000);
    EXPECT_TRUE(rig.action.calls.empty());
    EXPECT_TRUE(rig.monitor.State().WaitingForInput);
    rig.input.lastInputTick = static_cast<std::uint32_t>(rig.clock.now - 500);
    rig.Check();
    EXPECT_EQ(rig.notes.countingBegan, 1);
    EXPECT_EQ(rig.ChecksUntil([&] { return !rig.action.calls.empty(); }), 301);
}

}  // namespace
}  // namespace dozewarden

// A session's guards and the service's keeper together, under ends by force and hangs at
// every point of the idle period: the count goes on from guard to guard, the warning is
// on screen for the warning period before a guard acts, and the action comes by the
// limit plus one warning period (plus what the service needs to notice a hang).
namespace dozewarden {
namespace {

class RunningPrograms final : public SessionPrograms {
public:
    bool running = false;
    ProgramLook FindRunning(const std::vector<std::string>& programs) override {
        ProgramLook look;
        if (running) look.program = programs.front();
        return look;
    }
};

struct History {
    const char* what;
    std::int64_t timeout = 60;
    std::int64_t warning = 20;
    // Ends by force every endEvery seconds from endFrom up to endUntil (seconds since the
    // last input; 0: none).
    double endFrom = 0;
    double endUntil = 0;
    double endEvery = 0;
    std::optional<double> hangAt = std::nullopt;  // the guard running then stops checking
    bool holdOff = false;          // a listed program runs all along; its cap is 30 s
    double latest = 0;             // the action comes by then (seconds since the input)
    bool byService = false;        // the service runs it in place of the guards
};

struct ChainOutcome {
    std::optional<double> actedAt;  // seconds since the input
    bool byService = false;
    std::uint64_t shownMs = 0;  // the warning on screen, over all guards
    std::optional<double> alarmAt;
    int guards = 0;
};

ChainOutcome RunChain(const History& history) {
    constexpr std::uint64_t kStep = 100;
    constexpr std::uint64_t kStartLatency = 1800;  // from the start to the first check
    constexpr std::uint32_t kSession = 2;
    Settings settings;
    settings.TimeoutSeconds = history.timeout;
    settings.WarningSeconds = history.warning;
    settings.TimeoutAction = "lock";
    if (history.holdOff) {
        settings.HoldOffPrograms = {"player.exe"};
        settings.HoldOffLimitSeconds = 30;
    }
    GuardKeeper keeper;
    const std::uint64_t input = 10'000'000;
    FakeInput fakeInput;
    fakeInput.lastInputTick = static_cast<std::uint32_t>(input);
    fakeInput.cursor = CursorPosition{400, 300};
    FakeClock clock;
    RunningPrograms programs;
    programs.running = history.holdOff;
    FakeDisplay display;
    RecordingNotes notes;

    struct Guard {
        RecordingWindow window;
        RecordingAction action;
        std::unique_ptr<IdleMonitor> monitor;
        std::uint64_t nextCheck = 0;
        bool hung = false;
        bool checkedSinceLook = false;
        std::optional<GuardReport> report;
    };
    std::unique_ptr<Guard> guard;
    ChainOutcome outcome;
    const auto seconds = [&](std::uint64_t at) {
        return static_cast<double>(static_cast<std::int64_t>(at - input)) / 1000.0;
    };
    const auto take = [&](const std::vector<KeeperNote>& taken, std::uint64_t at) {
        for (const KeeperNote& note : taken) {
            if (note.kind == NoteKind::kEndsAlarm && !outcome.alarmAt) {
                outcome.alarmAt = seconds(at);
            }
        }
    };
    const auto ended = [&](std::uint32_t code, std::uint64_t at) {
        if (guard->report) keeper.Reported(kSession, *guard->report, static_cast<ServiceTime>(at));
        guard.reset();
        take(keeper.GuardEnded(kSession, code, static_cast<ServiceTime>(at)), at);
    };
    const auto start = static_cast<std::uint64_t>(input - kStartLatency);
    keeper.SessionLoggedOn(kSession, static_cast<ServiceTime>(start));
    const std::uint64_t endEvery = static_cast<std::uint64_t>(history.endEvery * 1000);
    const std::uint64_t endFrom = input + static_cast<std::uint64_t>(history.endFrom * 1000);
    const std::uint64_t endUntil = input + static_cast<std::uint64_t>(history.endUntil * 1000);
    bool hangDone = false;
    for (std::uint64_t now = start; now < input + 1'000'000 && !outcome.actedAt; now += kStep) {
        clock.now = now;
        const auto at = static_cast<ServiceTime>(now);
        if (guard && endEvery > 0 && now >= endFrom && now <= endUntil &&
            (now - endFrom) % endEvery == 0) {
            ended(0xC000013AU, now);
        }
        if (guard && history.hangAt && !hangDone &&
            now >= input + static_cast<std::uint64_t>(*history.hangAt * 1000)) {
            guard->hung = true;
            hangDone = true;
        }
        for (const StartRequest& request : keeper.TakeDueStarts(at)) {
            guard = std::make_unique<Guard>();
            guard->monitor = std::make_unique<IdleMonitor>(
                settings, fakeInput, clock, guard->window, guard->action,
                IdleMonitorExtras{.display = &display,
                                  .notes = &notes,
                                  .programs = &programs,
                                  .holdOffNotes = nullptr,
                                  .texts = nullptr},
                request.guardedSince ? std::optional<std::uint64_t>(*request.guardedSince)
                                     : std::nullopt,
                request.carried);
            guard->nextCheck = now + kStartLatency;
            ++outcome.guards;
            StartResult result;
            result.outcome = StartOutcome::kStarted;
            result.processId = 100 + static_cast<std::uint32_t>(outcome.guards);
            take(keeper.StartDone(kSession, result, at), now);
        }
        if (guard && !guard->hung && now >= guard->nextCheck) {
            guard->monitor->CheckIdle();
            const std::uint32_t delay =
                std::min<std::uint32_t>(guard->monitor->State().NextCheckDelay, 60000);
            guard->nextCheck = now + delay;
            guard->report = guard->monitor->Report(delay);
            guard->checkedSinceLook = true;
            if (!guard->action.calls.empty()) {
                outcome.actedAt = seconds(now);
                break;
            }
        }
        if (guard && guard->window.visible) outcome.shownMs += kStep;
        for (const std::uint32_t id : keeper.SignsDue(at)) {
            if (!guard || id != kSession) continue;
            if (guard->report) keeper.Reported(kSession, *guard->report, at);
            if (keeper.CheckLooked(kSession, at)) {
                ended(kExitCodeNoSignOfLife, now);
                continue;
            }
            if (!keeper.SignLookDue(kSession, at)) continue;
            const bool sign = std::exchange(guard->checkedSinceLook, false);
            if (keeper.SignLooked(kSession, sign, at)) ended(kExitCodeNoSignOfLife, now);
        }
        if (!keeper.TakeDueStandIns(at).empty()) {
            outcome.actedAt = seconds(now);
            outcome.byService = true;
        }
    }
    return outcome;
}

TEST(GuardChain, EndsAndHangsAtEveryPointOfTheIdlePeriodHoldTheActionOffByOneWarningAtMost) {
    // 60 s limit and 20 s warning unless a row says otherwise: the warning at 40 s, the
    // action at 60 s; a limit plus one warning period is 80 s. A restarted guard makes its
    // first check 2.8 s after the end (a second's pause, then its start).
    const History rows[] = {
        {.what = "no end", .latest = 61},
        {.what = "one end before the warning", .endFrom = 30, .endUntil = 30, .endEvery = 1,
         .latest = 62},
        // The warning is up again for what was left of it, and for the time without a guard.
        {.what = "one end during the warning", .endFrom = 50, .endUntil = 50, .endEvery = 1,
         .latest = 66},
        {.what = "one end a second before the limit", .endFrom = 59, .endUntil = 59,
         .endEvery = 1, .latest = 66},
        {.what = "ends every 10 s from the start", .endFrom = 5, .endUntil = 900,
         .endEvery = 10, .latest = 80},
        {.what = "ends every 3 s from the start", .endFrom = 1, .endUntil = 900, .endEvery = 3,
         .latest = 80, .byService = true},
        {.what = "ends every second from the start", .endFrom = 1, .endUntil = 900,
         .endEvery = 1, .latest = 80, .byService = true},
        {.what = "ends every 3 s from the warning on", .endFrom = 40, .endUntil = 900,
         .endEvery = 3, .latest = 80, .byService = true},
        {.what = "ends every 3 s from the limit on", .endFrom = 60, .endUntil = 900,
         .endEvery = 3, .latest = 80, .byService = true},
        // A hang is noticed at the check it announced, 5 s late; the new guard shows the
        // warning for what is left of it.
        {.what = "a hang before the warning", .hangAt = 20, .latest = 68},
        {.what = "a hang during the warning", .hangAt = 50, .latest = 71},
        {.what = "a hang at the limit", .hangAt = 59.95, .latest = 71},
        {.what = "a hang at 200 s of 300 s", .timeout = 300, .warning = 60, .hangAt = 200,
         .latest = 308},
        // A hold-off program with a 30 s cap: without ends the action comes at 90 s.
        {.what = "a hold-off program", .holdOff = true, .latest = 91},
        {.what = "a hold-off program and ends every 25 s", .endFrom = 25, .endUntil = 900,
         .endEvery = 25, .holdOff = true, .latest = 110},
        {.what = "a hang after a hold-off", .hangAt = 75, .holdOff = true, .latest = 100},
    };
    for (const History& row : rows) {
        SCOPED_TRACE(row.what);
        const ChainOutcome outcome = RunChain(row);
        ASSERT_TRUE(outcome.actedAt.has_value());
        EXPECT_LE(*outcome.actedAt, row.latest);
        EXPECT_EQ(outcome.byService, row.byService) << "acted at " << *outcome.actedAt;
        if (!outcome.byService) {
            EXPECT_GE(outcome.shownMs + 100, static_cast<std::uint64_t>(row.warning) * 1000)
                << "the warning before the action, over all guards";
        }
        if (row.endEvery > 0 && row.endEvery <= 10 && row.endUntil > row.endFrom + 60) {
            ASSERT_TRUE(outcome.alarmAt.has_value());
            EXPECT_LE(*outcome.alarmAt, row.endFrom + 60) << "the alarm within the minute";
        } else {
            EXPECT_FALSE(outcome.alarmAt.has_value());
        }
    }
}

}  // namespace
}  // namespace dozewarden
