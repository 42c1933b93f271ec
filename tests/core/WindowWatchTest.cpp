#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "window/WindowWatch.h"

namespace dozewarden {
namespace {

// Quits as they come, and at each step the entry that is due: its count, or 0 for none.
struct QuitStep {
    std::uint64_t at;
    std::uint32_t quits;     // noted at this moment, before the look
    std::uint64_t reported;  // the count the entry due now carries; 0: no entry
};

TEST(QuitEntryPace, TheFirstQuitAtOnceThenAtMostOneEntryAMinuteWithTheCount) {
    struct Row {
        const char* what;
        std::vector<QuitStep> steps;
    };
    const Row rows[] = {
        {"nothing came", {{1000, 0, 0}, {120'000, 0, 0}}},
        {"one quit: reported at once", {{1000, 1, 1}, {70'000, 0, 0}}},
        {"a flood: the first at once, the rest a minute later in one entry",
         {{1000, 1, 1}, {1020, 1, 0}, {30'000, 40, 0}, {60'999, 1, 0}, {61'000, 0, 42}}},
        {"still going: one entry each minute",
         {{0, 1, 1}, {59'000, 50, 0}, {60'000, 0, 50}, {90'000, 50, 0}, {119'999, 0, 0},
          {120'000, 0, 50}}},
        {"quiet for longer than the pace: the next one at once again",
         {{0, 1, 1}, {10'000, 3, 0}, {60'000, 0, 3}, {200'000, 2, 2}}},
        {"a clock behind the last entry holds nothing back", {{50'000, 1, 1}, {40'000, 1, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QuitEntryPace pace;
        for (const QuitStep& step : row.steps) {
            SCOPED_TRACE(step.at);
            pace.Note(step.quits, step.at);
            const auto due = pace.TakeDue(step.at);
            EXPECT_EQ(due ? due->count : 0, step.reported);
        }
    }
}

TEST(QuitEntryPace, SaysWhenHeldQuitsAreDueAndSinceWhenTheyCame) {
    QuitEntryPace pace;
    EXPECT_EQ(pace.DueInMs(0), std::nullopt);
    pace.Note(1, 5000);
    EXPECT_EQ(pace.DueInMs(5000), 0u);
    ASSERT_TRUE(pace.TakeDue(5000));
    EXPECT_EQ(pace.DueInMs(6000), std::nullopt) << "nothing held";
    pace.Note(2, 20'000);
    pace.Note(3, 30'000);
    EXPECT_EQ(pace.DueInMs(30'000), 35'000u);
    EXPECT_FALSE(pace.TakeDue(64'999));
    const auto due = pace.TakeDue(65'000);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->count, 5u);
    EXPECT_EQ(due->since, 20'000u);
}

TEST(PaintWatch, AWarningNotShownTwoSecondsAfterItWasAskedForIsLateOnce) {
    struct Look {
        std::uint64_t at;
        bool late;
    };
    struct Row {
        const char* what;
        bool settled;  // the window's thread showed it (or the checks hid it) at 1500
        std::vector<Look> looks;
    };
    const Row rows[] = {
        {"shown in time", true, {{1000, false}, {3000, false}, {10'000, false}}},
        {"never shown: late once",
         false,
         {{1000, false}, {2999, false}, {3000, true}, {4000, false}, {60'000, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PaintWatch watch;
        EXPECT_FALSE(watch.TakeLate(0)) << "nothing asked";
        watch.ShowAsked(1000);
        for (const Look& look : row.looks) {
            SCOPED_TRACE(look.at);
            if (row.settled && look.at >= 1500) watch.Settled();
            EXPECT_EQ(watch.TakeLate(look.at), look.late);
        }
    }
}

TEST(PaintWatch, EachWarningAskedForAnewIsWatchedAnew) {
    PaintWatch watch;
    watch.ShowAsked(0);
    EXPECT_TRUE(watch.TakeLate(2000));
    EXPECT_EQ(watch.WaitingMs(2500), 2500u);
    watch.Settled();
    EXPECT_EQ(watch.WaitingMs(2500), std::nullopt);
    watch.ShowAsked(10'000);
    EXPECT_FALSE(watch.TakeLate(11'000));
    EXPECT_TRUE(watch.TakeLate(12'000));
}

}  // namespace
}  // namespace dozewarden
