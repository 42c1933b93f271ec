/*
 * Feeds a HookWatch sequences of looks and checks on which of them it reports the hooks silent.
 * The watch carries the session tick from look to look, so a row's looks only make sense in order,
 * and each expected result depends on the ones before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "idle/HookWatch.h"

namespace dozewarden {
namespace {

// Looks in a row: the session's tick, the tick count now, whether the hooks saw an event
// and whether the warning had just shown; and whether the look finds the hooks silent.
struct Look {
    // Empty stands for a tick that could not be read; the next readable tick then has nothing to
    // be compared with.
    std::optional<std::uint32_t> sessionTick;
    std::uint32_t now;
    bool eventsSeen;
    bool warningJustShown;
    bool silent;
};

TEST(HookWatch, SilentOnlyWhenTheSessionsInputMovedAndTheHooksSawNothing) {
    struct Row {
        const char* what;
        std::vector<Look> looks;
    };
    // Age decides when a moved tick counts: 5800 seen at 6000 is 200 old and waits, at 7000 it is
    // 1200 old and counts. In the wrap row, unsigned subtraction gives 0xF00 - 0xFFFFFFF0 = 0xF10,
    // an age of 3856.
    const Row rows[] = {
        {"the tick stands still", {{100, 5000, false, false, false}, {100, 6000, false, false, false}}},
        {"the tick moved, the hooks saw it",
         {{100, 5000, false, false, false}, {4000, 6000, true, false, false}}},
        {"the tick moved, the hooks saw nothing",
         {{100, 5000, false, false, false}, {4000, 6000, false, false, true},
          {4000, 7000, false, false, false}}},
        {"a young tick waits for the next look, which the hooks answer",
         {{100, 5000, false, false, false}, {5800, 6000, false, false, false},
          {5800, 7000, true, false, false}}},
        {"a young tick the hooks never answer",
         {{100, 5000, false, false, false}, {5800, 6000, false, false, false},
          {5800, 7000, false, false, true}}},
        {"the warning's show moved it",
         {{100, 5000, false, false, false}, {4000, 6000, false, true, false},
          {4000, 7000, false, false, false}}},
        {"no tick to read", {{std::nullopt, 5000, false, false, false}, {200, 6000, false, false, false}}},
        {"the tick count wraps",
         {{0xFFFFFF00u, 0xFFFFFFF0u, false, false, false}, {0xFFFFFFF0u, 0x00000F00u, false, false, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh watch per row keeps one row's remembered tick out of the next.
        HookWatch watch;
        for (const Look& look : row.looks) {
            EXPECT_EQ(watch.Silent(look.sessionTick, look.now, look.eventsSeen, look.warningJustShown),
                      look.silent);
        }
    }
}

TEST(HookWatch, HooksSetAnewCompareWithTheTickOfThatMoment) {
    HookWatch watch;
    watch.Restart(300);
    EXPECT_FALSE(watch.Silent(300, 9000, false, false));
    // A difference of one is enough once the tick is old, here 9000 - 301 = 8699.
    EXPECT_TRUE(watch.Silent(301, 9000, false, false));
}

}  // namespace
}  // namespace dozewarden
