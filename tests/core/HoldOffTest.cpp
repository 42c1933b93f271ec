/*
 * Drives a real idle monitor over fake input, clock, window, action and process list, and checks
 * when a listed program or an exempt session puts off the warning and the action. Time moves only
 * in the rig's run loop, which makes a check and then steps the clock by the delay the monitor
 * asked for, so minutes of idling pass at once and the expected seconds are exact. The fakes log
 * what the monitor does to them, stamped from that shared clock where the second matters. Tests
 * change settings, input or the exemption between runs, and the change shows at the checks that
 * follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "idle/CheckSchedule.h"
#include "idle/HoldOffRule.h"
#include "idle/IdleMonitor.h"
#include "settings/Settings.h"

// HoldOffPrograms and ExemptGroups as the idle monitor applies them, with the checks
// spaced as the monitor asks, on a clock in whole milliseconds from the start.
namespace dozewarden {
namespace {

// Keys and wheel never report activity here, so the user is idle until a test moves the tick or
// the cursor.
class StillInput final : public InputSource {
public:
    std::uint32_t tick = 0;
    CursorPosition cursor;
    std::optional<std::uint32_t> LastInputTick() override { return tick; }
    std::int16_t KeyState(int) override { return 0; }
    std::optional<CursorPosition> Cursor() override { return cursor; }
    bool TakeWheelTurned() override { return false; }
};

class StepClock final : public Clock {
public:
    std::uint64_t now = 0;
    std::uint64_t NowMilliseconds() override { return now; }
    std::string DateTimeText() override { return "now"; }
};

class ShownWindow final : public WarningWindow {
public:
    bool visible = false;
    // Counts changes from hidden to visible, so a repeated Show on a visible window adds nothing
    // and a warning that came back would raise the count.
    int shows = 0;
    void SetStatusText(const std::string&) override {}
    void SetTimerText(const std::string&) override {}
    void Show() override {
        if (!visible) ++shows;
        visible = true;
    }
    void Hide() override { visible = false; }
    void SetFlashing(bool) override {}
    void MakeTopMost() override {}
    void MakeNotTopMost() override {}
};

class TimedAction final : public TimeoutActionRunner {
public:
    explicit TimedAction(StepClock& clock) : clock_(clock) {}
    std::vector<std::uint64_t> at;  // clock seconds of each first attempt
    ActionOutcome RunTimeoutAction(std::int32_t) override {
        // Division drops the milliseconds, so an attempt at 11 999 ms is logged as second 11.
        at.push_back(clock_.now / 1000);
        return ActionOutcome::kDone;
    }
    // A retry leaves no entry in the list of attempts, which keeps the expected seconds to first
    // attempts.
    ActionOutcome RetryTimeoutAction(std::int32_t) override { return ActionOutcome::kDone; }

private:
    StepClock& clock_;
};

// Runs render.exe while running() says so at the clock's second.
class FakePrograms final : public SessionPrograms {
public:
    explicit FakePrograms(StepClock& clock) : clock_(clock) {}
    std::function<bool(std::uint64_t)> running = [](std::uint64_t) { return false; };
    bool fails = false;
    // As fails, from the clock's second on that it says so.
    std::function<bool(std::uint64_t)> failing = [](std::uint64_t) { return false; };
    std::vector<std::uint64_t> lookedAt;  // clock seconds
    ProgramLook FindRunning(const std::vector<std::string>& programs) override {
        // Logged before the outcome is chosen, so failed looks and looks that find nothing count
        // as looks too.
        lookedAt.push_back(clock_.now / 1000);
        // Failure is tested before running: a row may have a program that runs throughout and
        // still fail from some second on.
        if (fails || failing(clock_.now / 1000)) return {std::nullopt, CallFailure{"CreateToolhelp32Snapshot", 8, ""}};
        // Reports the first entry of the list, so a test whose program runs must leave the list
        // non-empty.
        if (running(clock_.now / 1000)) return {programs.front(), std::nullopt};
        return {};
    }

private:
    StepClock& clock_;
};

class Notes final : public HoldOffNotes {
public:
    std::vector<std::string> log;
    void HoldOffBegan(const std::string& program, std::int64_t idleSeconds) override {
        log.push_back("began " + program + " at " + std::to_string(idleSeconds));
    }
    void HoldOffEnded(HoldOffEnd why, std::int64_t heldSeconds) override {
        // Only the user's return has its own wording; any other reason reads as "ended". The
        // number is the held time, not the length of the idle period.
        log.push_back(std::string(why == HoldOffEnd::kUserBack ? "user back" : "ended") +
                      " after " + std::to_string(heldSeconds));
    }
    void HoldOffCapped() override { log.push_back("capped"); }
    void ProcessesUnlisted(const CallFailure& failure) override {
        log.push_back("unlisted " + failure.call);
    }
};

// Members are initialised in the order declared, and that order matters: the action and the
// programs keep a reference to the clock, and the monitor takes references to what stands above
// it. The monitor therefore comes last and is destroyed first. Tests alter the settings after the
// monitor is built and expect it to follow, so it must be given this very object.
struct HoldRig {
    Settings settings = [] {
        Settings s;
        s.TimeoutSeconds = 10;
        s.WarningSeconds = 5;
        s.TimeoutAction = "lock";
        s.HoldOffPrograms = {"render.exe"};
        return s;
    }();
    StillInput input;
    StepClock clock;
    ShownWindow window;
    TimedAction action{clock};
    FakePrograms programs{clock};
    Notes notes;
    IdleMonitor monitor{settings, input,  clock,
                        window,   action, {.programs = &programs, .holdOffNotes = &notes}};

    // Checks as the monitor asks for them, until the clock reaches second end.
    void RunUntil(std::uint64_t end) {
        // The check of second end itself is not made: RunUntil(7) stops after the check of second
        // 6. The clock may come to rest past end when the last delay is long, so tests that need
        // the present second read it from the clock. A delay of zero would never leave this loop.
        while (clock.now < end * 1000) {
            monitor.CheckIdle();
            clock.now += monitor.State().NextCheckDelay;
        }
    }
    // Makes the last input the present moment, so idle time counts from here. The monitor learns
    // of it only at its next check.
    void UserActive() {
        input.tick = static_cast<std::uint32_t>(clock.now);
        input.cursor.x += 1;
    }
};

// With a single hold that begins at the warning, the action comes at 11 plus the held seconds: 11
// + 20 = 31 when capped, 11 + 11 = 22 when the program ends at 20, and 11 + 291 = 302 without a
// limit. In the second of these the looks fall at 6, 11, 16 and 21; the last finds nothing, so the
// time since 16 counts as idle.
TEST(HoldOffPrograms, TheIdleTimeStandsStillWhileAListedProgramRunsUpToTheLimit) {
    struct Row {
        const char* what;
        std::int64_t limit;
        std::function<bool(std::uint64_t)> running;
        std::vector<std::uint64_t> actedAt;
        std::vector<std::string> notes;
        // The processes cannot be listed from this second on.
        std::uint64_t failsFrom = ~0ULL;
    };
    // The stored idle time reaches 5 s (the warning) at the check of second 6 and 10 s (the
    // action) at second 11; while a hold lasts, the processes are looked at every 5 s, and
    // the time since a look that found the program is held only if the next look finds it.
    const Row rows[] = {
        {"no program runs: the action comes at the idle limit",
         20,
         [](std::uint64_t) { return false; },
         {11},
         {}},
        {"the program runs throughout: the limit of 20 s adds 20 s",
         20,
         [](std::uint64_t) { return true; },
         {31},
         {"began render.exe at 5", "capped"}},
        {"once capped it looks no more: a list that would fail after the cap writes nothing",
         20,
         [](std::uint64_t) { return true; },
         {31},
         {"began render.exe at 5", "capped"},
         27},
        {"it ends before the limit: the count goes on from where it stood",
         20,
         [](std::uint64_t s) { return s < 20; },
         {22},
         {"began render.exe at 5", "ended after 11"}},
        {"without a limit it holds for as long as it runs",
         0,
         [](std::uint64_t s) { return s < 300; },
         {302},
         {"began render.exe at 5", "ended after 291"}},
        {"started during the warning, it holds from then on",
         20,
         [](std::uint64_t s) { return s >= 8 && s < 18; },
         {19},
         {"began render.exe at 7", "ended after 6"}},
        {"several holds in one period share the limit and write one pair",
         12,
         [](std::uint64_t s) { return s <= 11 || s >= 17; },
         {22},
         {"began render.exe at 5", "ended after 6"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HoldRig rig;
        rig.settings.HoldOffLimitSeconds = row.limit;
        rig.programs.running = row.running;
        // A row that names no second keeps the largest 64-bit value, which the clock never
        // reaches, so its looks never fail. The row with 27 fails just after the cap: 20 s from
        // the look at 6 is 26.
        rig.programs.failing = [&row](std::uint64_t second) { return second >= row.failsFrom; };
        // Runs well past the latest expected action, at 302, so a second action in the same idle
        // period would show up as an extra entry.
        rig.RunUntil(400);
        EXPECT_EQ(rig.action.at, row.actedAt);
        EXPECT_EQ(rig.notes.log, row.notes);
        // Nothing is looked for before the warning would be due, nor after the action.
        for (const std::uint64_t second : rig.programs.lookedAt) {
            EXPECT_GE(second, 6U);
            // Needs a row with at least one expected action, as front() of an empty vector is
            // undefined.
            EXPECT_LE(second, row.actedAt.front());
        }
    }
}

TEST(HoldOffPrograms, AHoldHidesTheWarningAndLooksEveryFewSeconds) {
    HoldRig rig;
    rig.programs.running = [](std::uint64_t s) { return s >= 7; };
    // The look at second 6 finds nothing and the warning goes up; the check of second 7, made by
    // the next run, finds the program and takes it down.
    rig.RunUntil(7);
    EXPECT_TRUE(rig.window.visible);
    rig.RunUntil(8);
    EXPECT_FALSE(rig.window.visible);
    EXPECT_TRUE(rig.monitor.HeldByProgram());
    const std::size_t looks = rig.programs.lookedAt.size();
    rig.RunUntil(68);
    // Counts only looks made after the hold began: 60 s at one look every 5 s gives 12.
    EXPECT_EQ(rig.programs.lookedAt.size() - looks, 60U * 1000U / HoldOffRule::kLookIntervalMs);
    // The rig sets no hold-off limit here, so this relies on the default letting a hold last past
    // second 68.
    EXPECT_TRUE(rig.action.at.empty());
    EXPECT_FALSE(rig.window.visible);
}

TEST(HoldOffPrograms, TheUserComingBackEndsTheHoldAndANewPeriodReportsAgain) {
    HoldRig rig;
    rig.programs.running = [](std::uint64_t) { return true; };
    rig.RunUntil(20);
    rig.UserActive();
    // The end is taken from the clock, which may already stand past 20, so that at least one check
    // runs and sees the input.
    rig.RunUntil(rig.clock.now / 1000 + 1);
    EXPECT_EQ(rig.notes.log,
              (std::vector<std::string>{"began render.exe at 5", "user back after 11"}));
    rig.RunUntil(40);
    // The third note is the new period's beginning. The same program is reported again because
    // notes are limited per idle period, not per program.
    EXPECT_EQ(rig.notes.log.size(), 3U);
    EXPECT_EQ(rig.notes.log.back(), "began render.exe at 5");
}

TEST(HoldOffPrograms, APolicyChangeThatEmptiesTheListOrMovesTheLimitEndsTheHold) {
    for (const bool emptied : {true, false}) {
        SCOPED_TRACE(emptied ? "the list emptied" : "the limit raised far away");
        HoldRig rig;
        rig.programs.running = [](std::uint64_t) { return true; };
        rig.RunUntil(20);
        ASSERT_TRUE(rig.monitor.HeldByProgram());
        if (emptied) {
            rig.settings.HoldOffPrograms.clear();
        } else {
            // Moves the warning from 5 s of idle time to 595 s, far beyond what has been counted,
            // so there is no longer anything to hold off.
            rig.settings.TimeoutSeconds = 600;
        }
        const std::size_t looks = rig.programs.lookedAt.size();
        rig.monitor.CheckIdle();
        EXPECT_FALSE(rig.monitor.HeldByProgram());
        EXPECT_EQ(rig.notes.log,
                  (std::vector<std::string>{"began render.exe at 5", "ended after 11"}));
        // The hold must end from the settings alone, without another look at the processes. The 11
        // s reported are those confirmed by the look at 16; the time since is not added.
        EXPECT_EQ(rig.programs.lookedAt.size(), looks);
    }
}

TEST(HoldOffPrograms, ProcessesThatCannotBeListedHoldNothingAndAreReportedOnce) {
    HoldRig rig;
    rig.programs.fails = true;
    rig.RunUntil(30);
    // The action comes at the same second as when no program runs: a failed look does not lengthen
    // the idle time allowed.
    EXPECT_EQ(rig.action.at, (std::vector<std::uint64_t>{11}));
    EXPECT_EQ(rig.notes.log, (std::vector<std::string>{"unlisted CreateToolhelp32Snapshot"}));
}

TEST(HoldOffPrograms, AnEmptyListLooksForNothing) {
    HoldRig rig;
    rig.settings.HoldOffPrograms.clear();
    rig.RunUntil(30);
    EXPECT_TRUE(rig.programs.lookedAt.empty());
    EXPECT_EQ(rig.action.at, (std::vector<std::uint64_t>{11}));
}

// A bare name gives no path, so it matches wherever the program lies; an entry with a folder or a
// share keeps the whole path beside the file name. An entry without an extension gets .exe in both
// parts, while .Bin and .com stay as written, letter case included.
TEST(HoldOffPrograms, EntriesAreMatchedByFileNameOrByWholePath) {
    struct Row {
        const char* entry;
        HoldOffPattern pattern;
    };
    const Row rows[] = {
        {"render.exe", {"render.exe", std::nullopt}},
        {"render", {"render.exe", std::nullopt}},
        {"Render.Bin", {"Render.Bin", std::nullopt}},
        {"C:\\Tools\\render.exe", {"render.exe", "C:\\Tools\\render.exe"}},
        {"C:\\Tools\\render", {"render.exe", "C:\\Tools\\render.exe"}},
        {"\\\\server\\share\\bake.com", {"bake.com", "\\\\server\\share\\bake.com"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(ParseHoldOffEntry(row.entry), row.pattern);
    }
}

TEST(ExemptGroups, AnExemptSessionIsNeverWarnedNorActedOnAndTheEndOfTheExemptionActsAtOnce) {
    HoldRig rig;
    rig.settings.HoldOffPrograms.clear();
    rig.RunUntil(7);
    EXPECT_TRUE(rig.window.visible);
    // A policy change makes the session exempt while the warning is up.
    rig.monitor.SetExempt(true);
    // No check runs between the call and this line, so setting the exemption must itself hide the
    // warning.
    EXPECT_FALSE(rig.window.visible);
    rig.RunUntil(600);
    EXPECT_TRUE(rig.action.at.empty());
    EXPECT_FALSE(rig.window.visible);
    // The one showing is the warning from before the exemption; none was added in the long idle
    // stretch after it.
    EXPECT_EQ(rig.window.shows, 1);
    EXPECT_EQ(rig.monitor.State().NextCheckDelay, kLongestWaitMs);
    // The exemption ends: the idle time counted all along, so the next check acts.
    rig.monitor.SetExempt(false);
    // Checks do not move the clock, so the action must carry this same second. The idle time is
    // long past the limit, and no new warning period comes first.
    const std::uint64_t ended = rig.clock.now / 1000;
    rig.monitor.CheckIdle();
    EXPECT_EQ(rig.action.at, (std::vector<std::uint64_t>{ended}));
}

TEST(ExemptGroups, AnExemptSessionStillCountsFromTheUsersLastInput) {
    HoldRig rig;
    rig.settings.HoldOffPrograms.clear();
    rig.monitor.SetExempt(true);
    rig.RunUntil(100);
    // Input during an exemption must still restart the count, or the idle time would later be
    // measured from the start of the run.
    rig.UserActive();
    rig.RunUntil(200);
    EXPECT_TRUE(rig.action.at.empty());
    // As the guard does on a change of policy: the exemption ends, and a check runs at once.
    // The idle time counts from the input at 100, so that check acts.
    rig.monitor.SetExempt(false);
    rig.monitor.CheckIdle();
    // Compared with the clock rather than with 200, since the run may have stopped later than
    // asked.
    EXPECT_EQ(rig.action.at, (std::vector<std::uint64_t>{rig.clock.now / 1000}));
    EXPECT_GE(rig.monitor.State().IdleSeconds, 100.0f);
}

}  // namespace
}  // namespace dozewarden
