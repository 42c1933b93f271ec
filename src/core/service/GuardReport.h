#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace dozewarden {

// What a guard knows of the session's idle period that its successor needs: the service
// keeps it from the running guard's reports and hands it to the next guard it starts.
// Times are readings of the machine's tick (GetTickCount64), the same for the service and
// every guard.
struct IdleFacts {
    // The input that began the idle period, as that guard counted it. A later guard whose
    // own reading of the session's last input is later knows that a new period began, and
    // drops the other facts.
    std::uint64_t periodInput = 0;
    // A hold-off program held the count this long in the period (its cap is spent by it).
    std::uint64_t heldMs = 0;
    // The warning has been on screen this long in the period.
    std::uint64_t warnedMs = 0;

    bool operator==(const IdleFacts&) const = default;
};

// What the count of a guard does at its check, for the status view.
enum class ReportedCounting : std::uint8_t {
    kCounting,
    kWarning,          // the warning shows
    kExempt,           // ExemptGroups
    kHeldByProgram,    // HoldOffPrograms
    kDisplayHeld,      // IgnoreWhileDisplayRequired
    kWaitingForInput,  // WaitForFirstInput
    kLocked,           // after a lock or disconnect that worked
    kActionTaken,
};
inline constexpr std::uint8_t kLastCounting = static_cast<std::uint8_t>(ReportedCounting::kActionTaken);

// One guard's report to the service, rewritten at each of its checks.
struct GuardReport {
    // The checks the guard has made: a check that came counts one more.
    std::uint32_t checks = 0;
    IdleFacts facts;
    // By when the next check comes.
    std::uint64_t nextCheckAt = 0;
    // When the count reaches the limit, and when the warning is due (limit less the warning
    // period), leaving out what the warning rule of a replaced guard adds; 0 when the count
    // brings no action (the session is exempt, a program holds it, counting has not begun,
    // the action has run).
    std::uint64_t limitAt = 0;
    std::uint64_t warningAt = 0;
    std::uint32_t warningMs = 0;
    // The action's place in kActions (session/ActionTable.h).
    std::uint32_t action = 0;
    // The action ran in this idle period.
    bool actionTaken = false;
    // For the status view: the limit as set (whole seconds; 0 or less acts at once), where
    // the action, the limit and the warning period came from (SettingSource's values), and
    // what the count is doing.
    std::int32_t limitSeconds = 0;
    std::uint8_t actionSource = 0;
    std::uint8_t limitSource = 0;
    std::uint8_t warningSource = 0;
    ReportedCounting counting = ReportedCounting::kCounting;

    bool operator==(const GuardReport&) const = default;
};

// The report as the words of the block the guard and the service share: a sequence word
// first, odd while the guard writes, then a mark of the layout, the fields and a check
// word. A block another layout wrote, or that was torn by an end in the middle of a write,
// reads as nothing.
inline constexpr std::size_t kReportWords = 13;
using ReportBlock = std::array<std::uint64_t, kReportWords>;

// Writes report into block (shared memory that the other side may read at any moment).
void WriteReport(volatile std::uint64_t* block, const GuardReport& report);

// The report in block; empty while it is being written, torn, of another layout, never
// written, or holding an action that is none of kActions.
std::optional<GuardReport> ReadReport(const volatile std::uint64_t* block);

}  // namespace dozewarden
