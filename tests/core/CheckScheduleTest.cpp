#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "idle/CheckSchedule.h"

namespace dozewarden {
namespace {

TEST(NextCheckDelay, WaitsWholeSecondsUpToTwoChecksBeforeTheWarningOrTheAction) {
    struct Row {
        const char* what;
        std::int64_t timeout;
        std::int64_t warning;
        std::int64_t idleMs;  // of this check
        std::uint32_t delay;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    const Row rows[] = {
        {"warning in 570 s: the longest wait", 600, 30, 0, 60'000},
        {"close to the warning", 600, 30, 560'000, 8'000},
        {"a fraction rounds down", 600, 30, 560'400, 7'000},
        {"two checks before it", 600, 30, 567'000, 1'000},
        {"past it", 600, 30, 600'000, 1'000},
        {"no warning period: the action", 600, 0, 590'000, 8'000},
        {"a negative warning period: still the action", 600, -50, 590'000, 8'000},
        {"a warning as long as the limit", 600, 600, 0, 1'000},
        {"a warning longer than the limit", 10, 1000, 0, 1'000},
        {"no limit at all", 0, 60, 0, 1'000},
        {"a negative limit", -5, 60, 0, 1'000},
        {"the largest limit", kMax, 10, 0, 60'000},
        {"the largest limit, near its end", kMax, 10, (kMax - 20) * 1000, 8'000},
        {"the smallest warning period", 600, std::numeric_limits<std::int32_t>::min(), 0, 60'000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScheduleFacts facts;
        facts.tickReadable = true;
        facts.idleStart = 1'000'000;
        facts.now = facts.idleStart + static_cast<std::uint64_t>(row.idleMs);
        facts.timeoutSeconds = row.timeout;
        facts.warningSeconds = row.warning;
        EXPECT_EQ(NextCheckDelay(facts), row.delay);
    }
}

TEST(NextCheckDelay, ChecksEverySecondWhenTheResultCanChangeSomething) {
    ScheduleFacts idle;
    idle.tickReadable = true;
    idle.now = 5000;
    idle.idleStart = 5000;
    idle.timeoutSeconds = 600;
    idle.warningSeconds = 30;
    ASSERT_EQ(NextCheckDelay(idle), kLongestWaitMs);

    ScheduleFacts noTick = idle;
    noTick.tickReadable = false;
    ScheduleFacts warning = idle;
    warning.warningShown = true;
    ScheduleFacts acted = idle;
    acted.actionTaken = true;
    for (const ScheduleFacts& facts : {noTick, warning, acted}) {
        EXPECT_EQ(NextCheckDelay(facts), kCheckIntervalMs);
    }
}

TEST(FirstCheckAfterInput, IsTheGridPointAfterTheInput) {
    struct Row {
        const char* what;
        std::uint64_t now;
        std::uint64_t previous;
        std::uint32_t tick;
        std::uint64_t first;
    };
    const Row rows[] = {
        {"input just now", 100'000, 40'000, 99'999, 100'000},
        {"input 0.4 s after the previous check, one second back", 100'000, 99'000, 99'400,
         100'000},
        {"input 12.5 s ago", 100'000, 40'000, 87'500, 88'000},
        {"input exactly on a grid point", 100'000, 40'000, 88'000, 88'000},
        {"input right after the previous check", 100'000, 40'000, 40'001, 41'000},
        {"a tick older than the previous check", 100'000, 40'000, 30'000, 100'000},
        {"a tick from the future", 100'000, 40'000, 100'500, 100'000},
        {"across the wrap of the 32-bit tick", (1ull << 32) + 5'000, (1ull << 32) - 50'000,
         0xFFFF'FFFFu - 9'499, (1ull << 32) - 9'000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FirstCheckAfterInput(row.now, row.previous, row.tick), row.first);
    }
}

TEST(SoonestMomentMs, TheSoonestDueMomentAtMostTheLongestWait) {
    using Due = std::optional<std::uint64_t>;
    struct Row {
        const char* what;
        Due entry, quits, check;
        std::optional<std::uint32_t> wait;
    };
    const Row rows[] = {
        {"nothing due", {}, {}, {}, std::nullopt},
        {"one moment", {}, Due{4'000}, {}, 4'000},
        {"the soonest of three", Due{30'000}, Due{4'000}, Due{9'000}, 4'000},
        {"one due now", Due{0}, Due{4'000}, {}, 0},
        {"later than the longest wait", Due{90'000}, {}, {}, kLongestWaitMs},
        {"far beyond 32 bits", {}, {}, Due{std::numeric_limits<std::uint64_t>::max()},
         kLongestWaitMs},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SoonestMomentMs({row.entry, row.quits, row.check}), row.wait);
    }
}

TEST(WheelWatchNeeded, OnlyWithoutTheTickOrWhileTheWarningShows) {
    EXPECT_FALSE(WheelWatchNeeded(/*tickReadable=*/true, /*warningShown=*/false));
    EXPECT_TRUE(WheelWatchNeeded(true, true));
    EXPECT_TRUE(WheelWatchNeeded(false, false));
    EXPECT_TRUE(WheelWatchNeeded(false, true));
}

}  // namespace
}  // namespace dozewarden
