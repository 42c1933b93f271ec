#include "window/IdleMonitor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "eventlog/EventLog.h"
#include "window/CheckSchedule.h"
#include "settings/Text.h"

namespace dozewarden {

namespace {

// Virtual-key codes queried on every scan; 256 is one past the last code and never
// reports a key, but querying it costs nothing.
constexpr int kFirstVirtualKey = 1;
constexpr int kLastVirtualKey = 256;

// Bit 0 of a key-state word: pressed since the previous query. It is set for a tap
// that is already released (0x0001) as well as for a key still down (0x8001); a key
// merely held down (0x8000) is not new activity.
constexpr int kPressedSinceLastQuery = 0x0001;
// Bit 15: the key is down now.
constexpr int kDownNow = 0x8000;

float SecondsBetween(std::uint64_t startMilliseconds, std::uint64_t nowMilliseconds) {
    // The clock is monotonic, but never let an unsigned difference wrap to centuries.
    const std::uint64_t elapsed =
        nowMilliseconds >= startMilliseconds ? nowMilliseconds - startMilliseconds : 0;
    return static_cast<float>(static_cast<double>(elapsed) / 1000.0);
}

}  // namespace

std::int32_t RoundHalfEven(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double exact = value;
    double rounded = std::floor(exact);
    const double fraction = exact - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    if (rounded >= kMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded <= kMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

IdleMonitor::IdleMonitor(const Settings& settings, InputSource& input, Clock& clock,
                         WarningWindow& window, TimeoutActionRunner& action,
                         IdleMonitorExtras extras)
    : settings_(settings),
      input_(input),
      clock_(clock),
      window_(window),
      action_(action),
      extras_(extras) {}

void IdleMonitor::CheckIdle() {
    // One reading serves the whole check, so every step sees the same moment.
    const std::uint64_t now = clock_.NowMilliseconds();
    const std::uint64_t previousCheck = state_.Checks > 0 ? state_.LastCheckAt : now;
    ++state_.Checks;
    state_.LastCheckAt = now;
    Check(now, previousCheck);
    state_.NextCheckDelay = DelayToNextCheck(now);
}

std::uint32_t IdleMonitor::DelayToNextCheck(std::uint64_t now) const {
    // Whether a program keeps the display on can change at any moment, unannounced:
    // while that matters, look every few seconds.
    constexpr std::uint32_t kDisplayLookMs = 5000;
    const std::uint32_t longest =
        settings_.IgnoreWhileDisplayRequired ? kDisplayLookMs : kLongestWaitMs;
    ScheduleFacts facts;
    facts.tickReadable = state_.LastInputTick.has_value();
    facts.warningShown = state_.WarningShown;
    facts.actionTaken = state_.ActionTaken;
    // Before the first input the count may start at any moment: as if it had just now.
    facts.idleStart = state_.WaitingForInput ? now : state_.IdleStart;
    facts.now = now;
    facts.timeoutSeconds = settings_.TimeoutSeconds;
    facts.warningSeconds = settings_.WarningSeconds;
    return std::min(NextCheckDelay(facts), longest);
}

void IdleMonitor::Check(std::uint64_t now, std::uint64_t previousCheck) {
    const bool firstCheck = !state_.Started;
    if (firstCheck) {
        state_.IdleStart = now;
        state_.Started = true;
        state_.WaitingForInput = settings_.WaitForFirstInput;
    }

    state_.IdleThisTick = true;

    // The tick is read first: input that arrives while the cursor is read then
    // changes the tick seen at the next check rather than going unnoticed.
    const std::optional<std::uint32_t> lastInputTick = input_.LastInputTick();

    bool cursorOrWheelMoved = false;
    // A failed cursor query tells nothing about movement: keep the last position.
    if (const std::optional<CursorPosition> cursor = input_.Cursor()) {
        if (cursor->x != state_.LastCursorX || cursor->y != state_.LastCursorY) {
            cursorOrWheelMoved = true;
            state_.LastCursorX = cursor->x;
            state_.LastCursorY = cursor->y;
        }
    }
    // Asked on every check so that a turn is reported only once.
    if (input_.TakeWheelTurned()) {
        cursorOrWheelMoved = true;
    }
    std::optional<std::uint32_t> tickOfInput;
    if (InputSinceLastCheck(lastInputTick, now, cursorOrWheelMoved, tickOfInput) ||
        cursorOrWheelMoved) {
        state_.IdleThisTick = false;
    }
    state_.ShownAt.reset();
    // A new idle period starts at the first once-a-second check after the input. When
    // the checks waited, the tick says which one that was; otherwise it is this one.
    const std::uint64_t activityStart =
        tickOfInput ? FirstCheckAfterInput(now, previousCheck, *tickOfInput) : now;

    if (firstCheck && extras_.guardedSince && ResumeFromLastInput(now, lastInputTick)) {
        return;
    }

    // Waiting for the first input: nothing counts until a check sees activity. The
    // first check only takes the readings that later ones compare with (it would see
    // any cursor away from the origin as moved, and keys pressed before the start).
    if (state_.WaitingForInput) {
        if (firstCheck || state_.IdleThisTick) {
            state_.IdleStart = now;
            state_.IdleSeconds = 0;
            return;
        }
        state_.WaitingForInput = false;
        if (extras_.notes) {
            extras_.notes->CountingBegan();
        }
    }

    if (state_.IdleThisTick && HeldByDisplay(now)) {
        return;
    }

    if (state_.ActionTaken && !state_.IdleThisTick) {
        IdleEnded();
        state_.ActionTaken = false;
        state_.ActionFailed = false;
        state_.IdleSeconds = 0;
        state_.LastShownSeconds = 0;
        state_.IdleStart = activityStart;
    }

    // The status and the limit use the idle time stored at the end of the previous
    // check. A check that saw activity shows nothing: it hides the warning below.
    const std::int32_t wholeSeconds = RoundHalfEven(state_.IdleSeconds);
    if (state_.IdleThisTick && wholeSeconds > RoundHalfEven(state_.LastShownSeconds)) {
        // After a failed action the status line keeps saying so.
        if (!state_.ActionFailed) {
            window_.SetStatusText(NumberText(wholeSeconds) + " second(s) have passed on idle");
        }
        const std::int64_t remaining = settings_.TimeoutSeconds - wholeSeconds;
        if (remaining <= settings_.WarningSeconds) {
            ShowWarning(now, remaining);
        }
        state_.LastShownSeconds = state_.IdleSeconds;
    }

    if (state_.IdleThisTick) {
        TakeAction();
        state_.IdleSeconds = SecondsBetween(state_.IdleStart, now);
    } else {
        window_.SetStatusText("User pressed a key or moved the mouse");
        state_.DisplayHoldNoted = false;
        state_.LastShownSeconds = 0;
        state_.IdleStart = activityStart;
        state_.IdleSeconds = SecondsBetween(activityStart, now);
        HideWarning();
    }
}

// While the display is kept on, the idle time stands still where it stood: its start
// moves on with the clock. A warning that is up hides, and no action runs.
bool IdleMonitor::HeldByDisplay(std::uint64_t now) {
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
        window_.SetStatusText("A program keeps the display on; the idle time waits");
        if (!state_.DisplayHoldNoted) {
            state_.DisplayHoldNoted = true;
            if (extras_.notes) {
                extras_.notes->DisplayHoldBegan();
            }
        }
    }
    return true;
}

void IdleMonitor::ShowWarning(std::uint64_t now, std::int64_t remaining) {
    window_.Show();
    window_.SetFlashing(true);
    window_.MakeTopMost();
    if (!state_.ActionFailed) {
        window_.SetStatusText(settings_.WarningMessage);
    }
    window_.SetTimerText(NumberText(remaining) + " seconds remaining on " + settings_.ComputerName);
    if (!state_.WarningShown) {
        state_.WarningShown = true;
        state_.ShownAt = now;
        // The next check asks the keys whether the show's tick was the user's; a press
        // long past, left unread while the tick told, must not answer for today.
        (void)KeyPressedSinceLastQuery();
    }
}

void IdleMonitor::HideWarning() {
    window_.MakeNotTopMost();
    window_.SetFlashing(false);
    window_.Hide();
    state_.WarningShown = false;
}

void IdleMonitor::TakeAction() {
    // Both second counts hold 32-bit values, which a double represents exactly.
    const bool limitReached =
        static_cast<double>(state_.IdleSeconds) >= static_cast<double>(settings_.TimeoutSeconds);
    ActionOutcome outcome;
    if (limitReached && !state_.ActionTaken) {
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
}

bool IdleMonitor::ResumeFromLastInput(std::uint64_t now,
                                      std::optional<std::uint32_t> lastInputTick) {
    if (!lastInputTick) {
        return false;
    }
    // The 32-bit tick of the last input as a clock reading: the latest one not after now.
    const std::uint64_t lastInput = now - static_cast<std::uint32_t>(
                                              static_cast<std::uint32_t>(now) - *lastInputTick);
    const bool inputSinceGuarded = lastInput > *extras_.guardedSince && lastInput <= now;
    if (state_.WaitingForInput) {
        // Input before this guard's start counts as the first input; without any the
        // wait goes on.
        if (!inputSinceGuarded) {
            return false;
        }
        state_.WaitingForInput = false;
    }
    // This check only takes the readings that later ones compare with: the cursor seen
    // now was not moved, compared with the zero position of a new state.
    state_.IdleThisTick = true;
    state_.IdleStart = inputSinceGuarded ? lastInput : *extras_.guardedSince;
    state_.IdleSeconds = SecondsBetween(state_.IdleStart, now);
    return true;
}

void IdleMonitor::IdleEnded() {
    window_.SetStatusText("Computer stopped being IDLE at " + clock_.DateTimeText());
    window_.Hide();
}

bool IdleMonitor::InputSinceLastCheck(std::optional<std::uint32_t> lastInputTick, std::uint64_t now,
                                      bool cursorOrWheelMoved,
                                      std::optional<std::uint32_t>& tickOfInput) {
    const std::optional<std::uint32_t> previous =
        std::exchange(state_.LastInputTick, lastInputTick);
    // Without two readings of the tick, only the keys' pressed-since bits can tell.
    if (!lastInputTick || !previous) {
        return KeyPressedSinceLastQuery();
    }
    // Compared for change, not growth: injected input may carry an older tick.
    if (*lastInputTick == *previous) {
        return false;
    }
    // Showing the warning under a resting pointer can move the tick by itself. A tick
    // from between that show and now, with the cursor and wheel still and no key
    // down or pressed, is the show's and not the user's.
    if (state_.ShownAt && !cursorOrWheelMoved) {
        const auto shownAt = static_cast<std::uint32_t>(*state_.ShownAt);
        const auto sinceShow = static_cast<std::uint32_t>(*lastInputTick - shownAt);
        const auto checkInterval = static_cast<std::uint32_t>(now - *state_.ShownAt);
        if (sinceShow <= checkInterval && !AnyKeyDownOrPressed()) {
            return false;
        }
    }
    if (!cursorOrWheelMoved) {
        tickOfInput = lastInputTick;
    }
    return true;
}

bool IdleMonitor::KeyPressedSinceLastQuery() {
    // Every key is queried, also after a press was found, because each query clears
    // that key's pressed-since bit; a later check must not report an old press.
    bool pressed = false;
    for (int virtualKey = kFirstVirtualKey; virtualKey <= kLastVirtualKey; ++virtualKey) {
        if ((input_.KeyState(virtualKey) & kPressedSinceLastQuery) != 0) {
            pressed = true;
        }
    }
    return pressed;
}

bool IdleMonitor::AnyKeyDownOrPressed() {
    bool any = false;
    for (int virtualKey = kFirstVirtualKey; virtualKey <= kLastVirtualKey; ++virtualKey) {
        if ((input_.KeyState(virtualKey) & (kPressedSinceLastQuery | kDownNow)) != 0) {
            any = true;
        }
    }
    return any;
}

}  // namespace dozewarden
