#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "idle/MonitorParts.h"
#include "service/GuardReport.h"
#include "settings/Settings.h"

namespace dozewarden {

struct IdlePeriodState {
    bool IdleThisTick = false;  // no activity was seen at the current check
    bool ActionTaken = false;
    std::uint64_t IdleStart = 0;  // clock milliseconds at which the idle period began
    float LastShownSeconds = 0;
    float IdleSeconds = 0;
    bool Started = false;
    // The warning is on screen.
    bool WarningShown = false;
    // The action failed in this idle period; it is tried again at NextAttemptSeconds.
    bool ActionFailed = false;
    float NextAttemptSeconds = 0;
    // The action locked the session: until the user is back nothing shows or counts.
    bool SessionLocked = false;
    // WaitForFirstInput: no input has been seen since start; nothing is counted yet.
    bool WaitingForInput = false;
    // The idle time stood still at the last check (IgnoreWhileDisplayRequired), and a
    // hold was reported in this idle period.
    bool DisplayHeld = false;
    bool DisplayHoldNoted = false;
};

// The idle period: how long the user has been away, the warning during its last seconds,
// the action at its end and the action's retries, and what holds the count (the first
// input not yet come, a program that keeps the display on). Told once a check whether
// that check saw activity.
class IdlePeriod {
public:
    IdlePeriod(const Settings& settings, Clock& clock, WarningWindow& window,
               TimeoutActionRunner& action, IdleMonitorExtras extras = {});

    // One check at now. active: the check saw input; activityStart: where the idle period
    // that the input begins counts from.
    void Advance(std::uint64_t now, bool active, std::uint64_t activityStart);
    // Instead of the first Advance, for a guard that follows an earlier one in the
    // session (guardedSince: when the session's first guard started): the period counts
    // from the session's last input (lastInput, a clock reading), never from before
    // guardedSince. With WaitForFirstInput, input since guardedSince is the first input;
    // without any the wait goes on. carried: what the guard before reported of the idle
    // period; it counts only when no input came since that period began (else a new one
    // did): the hold-off time it spent (also on the cap) and how long its warning showed.
    // Whatever the guards before did, the warning is on screen for the whole warning period
    // before the action: a count that went further than that without it (a guard replaced
    // after a hang, ends in a row) goes on from where the warning has that time left. When
    // the warning or the action is due this check shows or runs it at once; otherwise it
    // only takes the readings that later ones compare with.
    void Resume(std::uint64_t now, std::uint64_t lastInput, std::uint64_t guardedSince,
                const std::optional<IdleFacts>& carried = std::nullopt);
    // The facts a next guard needs (see IdleFacts).
    IdleFacts Facts() const;
    // When the count reaches the limit without what the warning rule of Resume added; empty
    // when the count brings no action now.
    std::optional<std::uint64_t> LimitAt() const;
    const IdlePeriodState& State() const { return state_; }

    // ExemptGroups: while exempt the period keeps counting but never warns nor acts; a
    // warning that is up hides, and statusText takes the place of the idle seconds in
    // the status line. Set between checks.
    void SetExempt(bool exempt, std::string statusText = {});
    bool Exempt() const { return exempt_; }
    // HoldOffPrograms: a listed program holds the count, and when it needs looking at again.
    bool HeldByProgram() const { return holdOff_.Holding(); }
    std::uint32_t NextLookMs() const { return holdOff_.NextLookMs(); }

private:
    const ShownTexts& Texts() const;
    void IdleEnded();
    void NewPeriod(std::uint64_t start);
    void ShowWarning(std::int64_t remaining);
    void HideWarning();
    void TakeAction();
    bool HeldStill(std::uint64_t now);
    bool HeldByProgram(std::uint64_t now, std::uint64_t previousAdvance);

    const Settings& settings_;
    Clock& clock_;
    WarningWindow& window_;
    TimeoutActionRunner& action_;
    IdleMonitorExtras extras_;
    IdlePeriodState state_;
    HoldOffRule holdOff_;
    std::optional<std::uint64_t> lastAdvance_;
    // Of the current idle period: where its input put its start, how long the warning has
    // been on screen, and how much later Resume's warning rule moved the start.
    std::uint64_t periodInput_ = 0;
    std::uint64_t warnedMs_ = 0;
    std::uint64_t shiftedMs_ = 0;
    bool exempt_ = false;
    std::string exemptStatus_;
};

}  // namespace dozewarden
