#include <gtest/gtest.h>

#include "eventlog/EventLog.h"

namespace dozewarden {
namespace {

TEST(StartEntryText, IsTwoSentencesWithAnEmptyLineBetween) {
    EXPECT_EQ(StartEntryText(300),
              "Dozewarden has started.\r\n\r\n"
              "User will be logged off after 300 seconds of idle time.");
}

TEST(NormaliseEntryType, KeepsErrorWarningAndInformationOnly) {
    struct Row {
        std::int32_t given;
        std::int32_t written;
    };
    const Row rows[] = {{1, 1}, {2, 2},  {4, 4},  {0, 0}, {3, 0},
                        {8, 0}, {16, 0}, {-1, 0}, {5, 0}, {6, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(NormaliseEntryType(row.given), row.written);
    }
}

}  // namespace
}  // namespace dozewarden
