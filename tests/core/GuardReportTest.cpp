#include <gtest/gtest.h>

#include <optional>

#include "service/GuardReport.h"

namespace dozewarden {
namespace {

GuardReport SomeReport() {
    GuardReport report;
    report.checks = 7;
    report.facts = {.periodInput = 1'000'000, .heldMs = 12'000, .warnedMs = 3'000};
    report.nextCheckAt = 1'301'000;
    report.limitAt = 1'312'000;
    report.warningAt = 1'282'000;
    report.warningMs = 30'000;
    report.action = 5;
    report.actionTaken = true;
    report.limitSeconds = -1;  // T:&hFFFFFFFF
    report.actionSource = 4;
    report.limitSource = 1;
    report.warningSource = 3;
    report.counting = ReportedCounting::kHeldByProgram;
    return report;
}

TEST(GuardReport, ReadsBackWhatTheGuardWrote) {
    ReportBlock block{};
    EXPECT_EQ(ReadReport(block.data()), std::nullopt) << "never written";
    WriteReport(block.data(), SomeReport());
    EXPECT_EQ(ReadReport(block.data()), SomeReport());
    GuardReport next = SomeReport();
    next.checks = 8;
    next.actionTaken = false;
    WriteReport(block.data(), next);
    EXPECT_EQ(ReadReport(block.data()), next);
    EXPECT_EQ(block[0] % 2, 0U) << "the sequence rests even";
}

// An end in the middle of a write, a changed word, or a block of another layout reads as
// nothing: the service then keeps the report it read before.
TEST(GuardReport, ATornOrForeignBlockIsNoReport) {
    ReportBlock written{};
    WriteReport(written.data(), SomeReport());
    struct Row {
        const char* what;
        std::size_t word;
        std::uint64_t value;
    };
    const Row rows[] = {
        {"mid-write: the sequence is odd", 0, written[0] | 1},
        {"another layout's mark", 1, 0},
        {"a field changed after the check word", 4, written[4] + 1},
        {"the check word changed", kReportWords - 1, written[kReportWords - 1] ^ 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ReportBlock block = written;
        block[row.word] = row.value;
        EXPECT_EQ(ReadReport(block.data()), std::nullopt);
    }
    GuardReport noAction = SomeReport();
    noAction.action = 6;  // past kActions
    ReportBlock block{};
    WriteReport(block.data(), noAction);
    EXPECT_EQ(ReadReport(block.data()), std::nullopt);

    // A source or a state past the known ones is of another layout, whatever its check.
    GuardReport unknownSource = SomeReport();
    unknownSource.warningSource = 5;
    WriteReport(block.data(), unknownSource);
    EXPECT_EQ(ReadReport(block.data()), std::nullopt);
    GuardReport unknownCounting = SomeReport();
    unknownCounting.counting = static_cast<ReportedCounting>(kLastCounting + 1);
    WriteReport(block.data(), unknownCounting);
    EXPECT_EQ(ReadReport(block.data()), std::nullopt);
}

}  // namespace
}  // namespace dozewarden
