#include <gtest/gtest.h>

#include <optional>

#include "session/SessionControl.h"

namespace dozewarden {
namespace {

TEST(ExitWindowsFlags, ForcesEveryListedOptionAndIgnoresTheRest) {
    struct Row {
        std::int32_t option;
        std::optional<std::uint32_t> flags;
    };
    const Row rows[] = {
        {0, 4u},
        {1, 5u},
        {2, 7u},
        {8, 12u},
        {3, std::nullopt},
        {4, std::nullopt},
        {-1, std::nullopt},
        {12, std::nullopt},
        {16, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        EXPECT_EQ(ExitWindowsFlags(row.option), row.flags);
    }
}

}  // namespace
}  // namespace dozewarden
