#include "idle/IdlePeriod.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "entries/GuardTexts.h"
#include "text/Text.h"

namespace dozewarden {

namespace {

float SecondsBetween(std::uint64_t startMilliseconds, std::uint64_t nowMilliseconds) {
    // The clock is monotonic, but never let an unsigned difference wrap to centuries.
    const std::uint64_t elapsed =
        nowMilliseconds >= startMilliseconds ? nowMilliseconds - startMilliseconds : 0;
    return static_cast<float>(static_cast<double>(elapsed) / 1000.0);
}

// The two thresholds of an idle period, each decided here alone. The warning goes by
// whole seconds, as the status line and the countdown show them: it is due from the
// idle second at which no more than the warning's seconds are left to the limit. The
// action goes by the idle time itself: it is due once that reaches the limit.
std::int64_t WarningFromSecond(const Settings& settings) {
    return settings.TimeoutSeconds - settings.WarningSeconds;
}

bool WarningDue(const Settings& settings, std::int32_t wholeSeconds) {
    return wholeSeconds >= WarningFromSecond(settings);
}

bool LimitReached(const Settings& settings, float idleSeconds) {
    // Both second counts hold 32-bit values, which a double represents exactly.
    return static_cast<double>(idleSeconds) >= static_cast<double>(settings.TimeoutSeconds);
}

}  // namespace

IdlePeriod::IdlePeriod(const Settings& settings, Clock& clock, WarningWindow& window,
                       TimeoutActionRunner& action, IdleMonitorExtras extras)
    : settings_(settings),
      clock_(clock),
      window_(window),
      action_(action),
      extras_(extras),
      holdOff_(settings, extras.programs, extras.holdOffNotes) {}

void IdlePeriod::SetExempt(bool exempt, std::string statusText) {
    exempt_ = exempt;
    exemptStatus_ = std::move(statusText);
    if (exempt_) {
        window_.SetStatusText(exemptStatus_);
        if (state_.WarningShown) {
            HideWarning();
        }
    }
}

void IdlePeriod::Resume(std::uint64_t now, std::uint64_t lastInput, std::uint64_t guardedSince,
                        const std::optional<IdleFacts>& carried) {
    lastAdvance_ = now;
    state_.Started = true;
    state_.IdleThisTick = true;
    const bool inputSinceGuarded = lastInput > guardedSince && lastInput <= now;
    state_.WaitingForInput = settings_.WaitForFirstInput && !inputSinceGuarded;
    state_.IdleStart = state_.WaitingForInput ? now : inputSinceGuarded ? lastInput : guardedSince;
    periodInput_ = state_.IdleStart;
    if (!state_.WaitingForInput) {
        // The same period when it began at or after the last input. The start stays this
        // guard's own reading; the report only decides whether its facts count.
        if (carried && carried->periodInput >= state_.IdleStart) {
            const std::uint64_t held = holdOff_.Carry(carried->heldMs);
            state_.IdleStart = std::min(state_.IdleStart + held, now);
            warnedMs_ = carried->warnedMs;
            // The period keeps the name the guards before gave it.
            periodInput_ = carried->periodInput;
        }
        const std::int64_t warningSeconds = std::max<std::int64_t>(settings_.WarningSeconds, 0);
        if (warningSeconds > 0) {
            const auto beforeWarning = static_cast<std::uint64_t>(
                std::max<std::int64_t>(WarningFromSecond(settings_), 0));
            const std::uint64_t mostIdle =
                beforeWarning * 1000 +
                std::min(warnedMs_, static_cast<std::uint64_t>(warningSeconds) * 1000);
            if (now > state_.IdleStart && now - state_.IdleStart > mostIdle) {
                shiftedMs_ = now - mostIdle - state_.IdleStart;
                state_.IdleStart = now - mostIdle;
            }
        }
    }
    state_.IdleSeconds = SecondsBetween(state_.IdleStart, now);
    if (state_.WaitingForInput || exempt_) return;
    // A warning or an action that is due comes now, not a check later.
    if (WarningDue(settings_, RoundHalfEven(state_.IdleSeconds))) {
        Advance(now, false, now);
    }
}

IdleFacts IdlePeriod::Facts() const {
    return {.periodInput = periodInput_, .heldMs = holdOff_.HeldMs(), .warnedMs = warnedMs_};
}

std::optional<std::uint64_t> IdlePeriod::LimitAt() const {
    if (!state_.Started || state_.WaitingForInput || state_.ActionTaken || state_.DisplayHeld ||
        exempt_ || holdOff_.Holding() || settings_.TimeoutSeconds < 0) {
        return std::nullopt;
    }
    const std::uint64_t start =
        state_.IdleStart >= shiftedMs_ ? state_.IdleStart - shiftedMs_ : 0;
    return start + static_cast<std::uint64_t>(settings_.TimeoutSeconds) * 1000;
}

const ShownTexts& IdlePeriod::Texts() const {
    static const ShownTexts english;
    return extras_.texts ? *extras_.texts : english;
}

void IdlePeriod::Advance(std::uint64_t now, bool active, std::uint64_t activityStart) {
    const std::uint64_t previousAdvance = lastAdvance_.value_or(now);
    lastAdvance_ = now;
    if (state_.WarningShown && now > previousAdvance) warnedMs_ += now - previousAdvance;
    const bool firstCheck = !state_.Started;
    if (firstCheck) {
        state_.IdleStart = now;
        periodInput_ = now;
        state_.Started = true;
        state_.WaitingForInput = settings_.WaitForFirstInput;
    }
    state_.IdleThisTick = !active;

    // Waiting for the first input: nothing counts until a check sees activity. The
    // first check only takes the readings that later ones compare with (it would see
    // any cursor away from the origin as moved, and keys pressed before the start).
    if (state_.WaitingForInput) {
        if (firstCheck || state_.IdleThisTick) {
            state_.IdleStart = now;
            periodInput_ = now;
            state_.IdleSeconds = 0;
            return;
        }
        state_.WaitingForInput = false;
        if (extras_.notes) {
            extras_.notes->CountingBegan();
        }
    }

    if (state_.IdleThisTick && HeldStill(now)) {
        return;
    }
    if (state_.IdleThisTick && HeldByProgram(now, previousAdvance)) {
        return;
    }

    if (state_.ActionTaken && !state_.IdleThisTick) {
        IdleEnded();
        state_.ActionTaken = false;
        state_.ActionFailed = false;
        state_.SessionLocked = false;
        state_.IdleSeconds = 0;
        state_.LastShownSeconds = 0;
        state_.IdleStart = activityStart;
        NewPeriod(activityStart);
    }

    // The status and the limit use the idle time stored at the end of the previous
    // check. A check that saw activity shows nothing: it hides the warning below. Behind
    // the lock screen nothing is shown at all.
    const std::int32_t wholeSeconds = RoundHalfEven(state_.IdleSeconds);
    if (state_.IdleThisTick && !state_.SessionLocked &&
        wholeSeconds > RoundHalfEven(state_.LastShownSeconds)) {
        // After a failed action the status line keeps saying so.
        if (exempt_) {
            window_.SetStatusText(exemptStatus_);
        } else if (!state_.ActionFailed) {
            window_.SetStatusText(Texts().IdleSeconds(wholeSeconds));
        }
        if (WarningDue(settings_, wholeSeconds) && !exempt_) {
            ShowWarning(settings_.TimeoutSeconds - wholeSeconds);
        }
        state_.LastShownSeconds = state_.IdleSeconds;
    }

    if (state_.IdleThisTick) {
        if (!exempt_) {
            TakeAction();
        }
        state_.IdleSeconds = SecondsBetween(state_.IdleStart, now);
    } else {
        window_.SetStatusText(exempt_ ? exemptStatus_ : Texts().UserActive());
        state_.DisplayHoldNoted = false;
        holdOff_.IdlePeriodEnded();
        state_.LastShownSeconds = 0;
        state_.IdleStart = activityStart;
        NewPeriod(activityStart);
        state_.IdleSeconds = SecondsBetween(activityStart, now);
        HideWarning();
    }
}

// While something holds the count (a program keeps the display on), the idle time stands
// still where it stood: its start moves on with the clock. A warning that is up hides,
// and no action runs.
bool IdlePeriod::HeldStill(std::uint64_t now) {
    if (!settings_.IgnoreWhileDisplayRequired || !extras_.display ||
        !extras_.display->DisplayKeptOn()) {
        state_.DisplayHeld = false;
        return false;
    }
    const auto idleMilliseconds =
        static_cast<std::uint64_t>(std::llround(static_cast<double>(state_.IdleSeconds) * 1000.0));
    state_.IdleStart = now >= idleMilliseconds ? now - idleMilliseconds : 0;
    if (state_.WarningShown) {
        HideWarning();
    }
    if (!state_.DisplayHeld) {
        state_.DisplayHeld = true;
        window_.SetStatusText(Texts().DisplayHeld());
        if (!state_.DisplayHoldNoted) {
            state_.DisplayHoldNoted = true;
            if (extras_.notes) {
                extras_.notes->DisplayHoldBegan();
            }
        }
    }
    return true;
}

// HoldOffPrograms, asked only when the warning or the action would be due: while a listed
// program runs, the idle time stands still, as for the display, up to the hold's limit.
bool IdlePeriod::HeldByProgram(std::uint64_t now, std::uint64_t previousAdvance) {
    if (exempt_ || state_.ActionTaken) {
        return false;
    }
    const std::int32_t wholeSeconds = RoundHalfEven(state_.IdleSeconds);
    if (!WarningDue(settings_, wholeSeconds) && !LimitReached(settings_, state_.IdleSeconds)) {
        holdOff_.NotDue();
        return false;
    }
    const bool wasHolding = holdOff_.Holding();
    const std::uint64_t held = holdOff_.Held(now, previousAdvance, wholeSeconds);
    state_.IdleStart = std::min(state_.IdleStart + held, now);
    // The limit of the hold may have come since the previous check: the count goes on.
    if (!holdOff_.Holding()) {
        return false;
    }
    if (state_.WarningShown) {
        HideWarning();
    }
    if (!wasHolding) {
        window_.SetStatusText(Texts().HeldOff());
    }
    return true;
}

void IdlePeriod::NewPeriod(std::uint64_t start) {
    periodInput_ = start;
    warnedMs_ = 0;
    shiftedMs_ = 0;
}

void IdlePeriod::ShowWarning(std::int64_t remaining) {
    window_.Show();
    window_.SetFlashing(true);
    window_.MakeTopMost();
    if (!state_.ActionFailed) {
        window_.SetStatusText(extras_.texts ? extras_.texts->Message() : settings_.WarningMessage);
    }
    window_.SetTimerText(Texts().SecondsRemaining(remaining, settings_.ComputerName));
    state_.WarningShown = true;
}

void IdlePeriod::HideWarning() {
    window_.MakeNotTopMost();
    window_.SetFlashing(false);
    window_.Hide();
    state_.WarningShown = false;
}

void IdlePeriod::TakeAction() {
    ActionOutcome outcome;
    if (LimitReached(settings_, state_.IdleSeconds) && !state_.ActionTaken) {
        // Set first: the action may end the program or take long, and must not run twice.
        state_.ActionTaken = true;
        outcome = action_.RunTimeoutAction(RoundHalfEven(state_.IdleSeconds));
    } else if (state_.ActionTaken && state_.ActionFailed &&
               state_.IdleSeconds >= state_.NextAttemptSeconds) {
        outcome = action_.RetryTimeoutAction(RoundHalfEven(state_.IdleSeconds));
    } else {
        return;
    }
    state_.ActionFailed = outcome == ActionOutcome::kFailed;
    state_.NextAttemptSeconds = state_.IdleSeconds + static_cast<float>(kActionRetrySeconds);
    if (outcome == ActionOutcome::kLocked) {
        // Nobody sees the warning behind the lock screen; the unlock or the next input
        // ends the idle period.
        state_.SessionLocked = true;
        HideWarning();
    }
}

void IdlePeriod::IdleEnded() {
    window_.SetStatusText(Texts().IdleEnded(clock_.DateTimeText()));
    window_.Hide();
}

}  // namespace dozewarden
