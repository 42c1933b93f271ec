#include "service/GuardReport.h"

#include <atomic>

#include "session/ActionTable.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

namespace {

// The highest SettingSource.
constexpr std::uint8_t kLastSource = static_cast<std::uint8_t>(SettingSource::kComputerPolicy);

// "DWREPRT2": the layout of this version.
constexpr std::uint64_t kReportMark = 0x3254525045525744ULL;

enum Word : std::size_t {
    kSequence,
    kMark,
    kChecks,
    kPeriodInput,
    kHeld,
    kWarned,
    kNextCheck,
    kLimit,
    kWarning,
    kWarningMs,
    kActionWord,  // action | actionTaken << 32
    kShownWord,   // limitSeconds | sources << 32 (4 bits each) | counting << 44
    kCheckWord,
};
static_assert(kCheckWord + 1 == kReportWords);

std::uint64_t CheckOf(const ReportBlock& words) {
    // FNV-1a over the words between the sequence and the check word.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (std::size_t i = kMark; i < kCheckWord; ++i) {
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (words[i] >> shift) & 0xFF;
            hash *= 0x100000001B3ULL;
        }
    }
    return hash;
}

}  // namespace

void WriteReport(volatile std::uint64_t* block, const GuardReport& report) {
    ReportBlock words{};
    words[kMark] = kReportMark;
    words[kChecks] = report.checks;
    words[kPeriodInput] = report.facts.periodInput;
    words[kHeld] = report.facts.heldMs;
    words[kWarned] = report.facts.warnedMs;
    words[kNextCheck] = report.nextCheckAt;
    words[kLimit] = report.limitAt;
    words[kWarning] = report.warningAt;
    words[kWarningMs] = report.warningMs;
    words[kActionWord] =
        report.action | (static_cast<std::uint64_t>(report.actionTaken ? 1 : 0) << 32);
    words[kShownWord] = static_cast<std::uint32_t>(report.limitSeconds) |
                        static_cast<std::uint64_t>(report.actionSource & 0xF) << 32 |
                        static_cast<std::uint64_t>(report.limitSource & 0xF) << 36 |
                        static_cast<std::uint64_t>(report.warningSource & 0xF) << 40 |
                        static_cast<std::uint64_t>(report.counting) << 44;
    words[kCheckWord] = CheckOf(words);

    // Odd while the words change; the fences keep the stores in this order for a reader.
    const std::uint64_t sequence = block[kSequence] | 1;
    block[kSequence] = sequence;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (std::size_t i = kMark; i < kReportWords; ++i) block[i] = words[i];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    block[kSequence] = sequence + 1;
}

std::optional<GuardReport> ReadReport(const volatile std::uint64_t* block) {
    ReportBlock words{};
    const std::uint64_t before = block[kSequence];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (std::size_t i = kMark; i < kReportWords; ++i) words[i] = block[i];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const std::uint64_t after = block[kSequence];
    if (before != after || (before & 1) != 0 || before == 0) return std::nullopt;
    if (words[kMark] != kReportMark || words[kCheckWord] != CheckOf(words)) return std::nullopt;
    const std::uint64_t actionWord = words[kActionWord];
    const std::uint64_t action = actionWord & 0xFFFFFFFFULL;
    const std::uint64_t taken = actionWord >> 32;
    const std::uint64_t shown = words[kShownWord];
    const auto source = [shown](int shift) { return static_cast<std::uint8_t>((shown >> shift) & 0xF); };
    const std::uint64_t counting = shown >> 44;
    if (action >= kActions.size() || taken > 1 || words[kChecks] > 0xFFFFFFFFULL ||
        words[kWarningMs] > 0xFFFFFFFFULL || source(32) > kLastSource ||
        source(36) > kLastSource || source(40) > kLastSource || counting > kLastCounting) {
        return std::nullopt;
    }
    GuardReport report;
    report.checks = static_cast<std::uint32_t>(words[kChecks]);
    report.facts.periodInput = words[kPeriodInput];
    report.facts.heldMs = words[kHeld];
    report.facts.warnedMs = words[kWarned];
    report.nextCheckAt = words[kNextCheck];
    report.limitAt = words[kLimit];
    report.warningAt = words[kWarning];
    report.warningMs = static_cast<std::uint32_t>(words[kWarningMs]);
    report.action = static_cast<std::uint32_t>(action);
    report.actionTaken = taken == 1;
    report.limitSeconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(shown & 0xFFFFFFFFULL));
    report.actionSource = source(32);
    report.limitSource = source(36);
    report.warningSource = source(40);
    report.counting = static_cast<ReportedCounting>(counting);
    return report;
}

}  // namespace dozewarden
