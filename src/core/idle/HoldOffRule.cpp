/*
 * Decides how much of the time since the previous check is taken out of the idle count while a
 * listed program runs. Held adds that time to a total for the idle period and stops at the limit.
 * A hold may end and resume within the period without resetting the total or repeating its notes;
 * only IdlePeriodEnded clears them.
 */
#include "idle/HoldOffRule.h"

#include <algorithm>

namespace dozewarden {

HoldOffPattern ParseHoldOffEntry(std::string_view entry) {
    HoldOffPattern pattern;
    const std::size_t slash = entry.find_last_of("\\/");
    pattern.fileName =
        std::string(slash == std::string_view::npos ? entry : entry.substr(slash + 1));
    // With a folder, "C:\Tools\player" gives the name "player.exe" and the path
    // "C:\Tools\player.exe". Any dot in the name prevents the addition.
    if (pattern.fileName.find('.') == std::string::npos) pattern.fileName += ".exe";
    if (slash != std::string_view::npos) {
        pattern.path = std::string(entry.substr(0, slash + 1)) + pattern.fileName;
    }
    return pattern;
}

HoldOffRule::HoldOffRule(const Settings& settings, SessionPrograms* programs, HoldOffNotes* notes)
    : settings_(settings), programs_(programs), notes_(notes) {}

std::uint64_t HoldOffRule::Held(std::uint64_t now, std::uint64_t previousCheck,
                                std::int64_t idleSeconds) {
    if (!programs_ || settings_.HoldOffPrograms.empty()) {
        End(HoldOffEnd::kSettingsChanged);
        return 0;
    }
    // Once the limit is spent, the idle time runs on for the rest of the period, even if the limit
    // is raised.
    if (capped_) return 0;
    const ProgramLook look = programs_->FindRunning(settings_.HoldOffPrograms);
    if (look.failure) {
        if (!failureNoted_ && notes_) notes_->ProcessesUnlisted(*look.failure);
        failureNoted_ = true;
        End(HoldOffEnd::kProcessesUnlisted);
        return 0;
    }
    failureNoted_ = false;
    if (!look.program) {
        End(HoldOffEnd::kProgramsEnded);
        return 0;
    }
    if (!holding_) {
        holding_ = true;
        if (!beganNoted_) {
            beganNoted_ = true;
            if (notes_) notes_->HoldOffBegan(*look.program, idleSeconds);
        }
    }
    std::uint64_t held = now > previousCheck ? now - previousCheck : 0;
    const std::int64_t limit = settings_.HoldOffLimitSeconds;
    if (limit > 0) {
        const auto limitMs = static_cast<std::uint64_t>(limit) * 1000;
        // With a 10 s limit, 8,000 ms held and 5,000 ms since the last check, only 2,000 ms count.
        // The inner min keeps the subtraction from wrapping when the limit was lowered below the
        // total.
        held = std::min(held, limitMs - std::min(heldMs_, limitMs));
        if (heldMs_ + held >= limitMs) {
            heldMs_ = limitMs;
            // Cleared here rather than through End, so reaching the limit is noted as capped and
            // not also as ended.
            holding_ = false;
            capped_ = true;
            if (!endNoted_) {
                endNoted_ = true;
                if (notes_) notes_->HoldOffCapped();
            }
            return held;
        }
    }
    heldMs_ += held;
    return held;
}

std::uint64_t HoldOffRule::Carry(std::uint64_t heldMs) {
    if (settings_.HoldOffPrograms.empty() || heldMs == 0) return 0;
    const std::int64_t limit = settings_.HoldOffLimitSeconds;
    if (limit > 0) heldMs = std::min(heldMs, static_cast<std::uint64_t>(limit) * 1000);
    heldMs_ = heldMs;
    // The guard before wrote the hold's entries.
    beganNoted_ = true;
    if (limit > 0 && heldMs_ >= static_cast<std::uint64_t>(limit) * 1000) {
        capped_ = true;
        endNoted_ = true;
    }
    return heldMs_;
}

void HoldOffRule::NotDue() { End(HoldOffEnd::kSettingsChanged); }

void HoldOffRule::IdlePeriodEnded() {
    // Must come before the resets: End reads the total and the note flags.
    End(HoldOffEnd::kUserBack);
    capped_ = false;
    heldMs_ = 0;
    beganNoted_ = false;
    endNoted_ = false;
    failureNoted_ = false;
}

void HoldOffRule::End(HoldOffEnd why) {
    // Callers may call this without a hold; it then does nothing.
    if (!holding_) return;
    holding_ = false;
    if (beganNoted_ && !endNoted_) {
        endNoted_ = true;
        // Rounded to the nearest second: 1,499 ms gives 1, 1,500 ms gives 2.
        if (notes_) notes_->HoldOffEnded(why, static_cast<std::int64_t>((heldMs_ + 500) / 1000));
    }
}

std::uint32_t HoldOffRule::NextLookMs() const {
    const std::int64_t limit = settings_.HoldOffLimitSeconds;
    if (limit <= 0) return kLookIntervalMs;
    const auto limitMs = static_cast<std::uint64_t>(limit) * 1000;
    const std::uint64_t left = limitMs > heldMs_ ? limitMs - heldMs_ : 0;
    // Whole seconds, as the checks keep to their once-a-second grid.
    const std::uint64_t seconds = (left + 999) / 1000;
    // With 3,200 ms left the next look is in 4,000 ms; with 12,000 ms left it is in 5,000 ms. The
    // lower bound keeps a spent limit from giving a zero wait.
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(seconds * 1000, 1000, kLookIntervalMs));
}

}  // namespace dozewarden
