#include "idle/IdleMonitor.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include "idle/CheckSchedule.h"
#include "session/ActionTable.h"

namespace dozewarden {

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
                         IdleMonitorExtras extras, std::optional<std::uint64_t> guardedSince,
                         std::optional<IdleFacts> carried)
    : settings_(settings),
      clock_(clock),
      guardedSince_(guardedSince),
      carried_(carried),
      detector_(input),
      period_(settings, clock, window, action, extras) {}

void IdleMonitor::CheckIdle() {
    // One reading serves the whole check, so every step sees the same moment.
    const std::uint64_t now = clock_.NowMilliseconds();
    const std::uint64_t previousCheck = checks_ > 0 ? lastCheckAt_ : now;
    ++checks_;
    lastCheckAt_ = now;

    const ActivityReading reading = detector_.Read(now);
    // The first check of a guard that follows another goes on from the session's last
    // input; without a readable tick it starts as a first start does.
    const std::optional<std::uint32_t> tick = detector_.Baseline().LastInputTick;
    if (checks_ == 1 && guardedSince_ && tick) {
        // The 32-bit tick as a clock reading: the latest one with those low bits, not after now.
        const std::uint64_t lastInput =
            now - static_cast<std::uint32_t>(static_cast<std::uint32_t>(now) - *tick);
        period_.Resume(now, lastInput, *guardedSince_, carried_);
        if (period_.State().WarningShown) detector_.WarningShown(now);
        nextCheckDelay_ = DelayToNextCheck(now, reading.tickReadable);
        return;
    }
    // A new idle period starts at the first once-a-second check after the input. When
    // the checks waited, the tick says which one that was; otherwise it is this one.
    const std::uint64_t activityStart =
        reading.tickOfInput ? FirstCheckAfterInput(now, previousCheck, *reading.tickOfInput)
                            : now;
    const bool wasShown = period_.State().WarningShown;
    period_.Advance(now, reading.active, activityStart);
    if (!wasShown && period_.State().WarningShown) {
        detector_.WarningShown(now);
    }
    nextCheckDelay_ = DelayToNextCheck(now, reading.tickReadable);
}

std::uint32_t IdleMonitor::DelayToNextCheck(std::uint64_t now, bool tickReadable) const {
    const IdlePeriodState& period = period_.State();
    // An exempt session has nothing coming; a hold looks again at its own pace.
    if (period_.Exempt()) return kLongestWaitMs;
    if (period_.HeldByProgram()) return period_.NextLookMs();
    // Whether a program keeps the display on can change at any moment, unannounced:
    // while that matters, look every few seconds. Behind the lock screen it does not.
    constexpr std::uint32_t kDisplayLookMs = 5000;
    const std::uint32_t longest = settings_.IgnoreWhileDisplayRequired && !period.SessionLocked
                                      ? kDisplayLookMs
                                      : kLongestWaitMs;
    ScheduleFacts facts;
    facts.tickReadable = tickReadable;
    facts.warningShown = period.WarningShown;
    facts.actionTaken = period.ActionTaken;
    facts.sessionLocked = period.SessionLocked;
    // Before the first input the count may start at any moment: as if it had just now.
    facts.idleStart = period.WaitingForInput ? now : period.IdleStart;
    facts.now = now;
    facts.timeoutSeconds = settings_.TimeoutSeconds;
    facts.warningSeconds = settings_.WarningSeconds;
    return std::min(NextCheckDelay(facts), longest);
}

void IdleMonitor::SessionReturned() {
    if (period_.State().SessionLocked) {
        detector_.NoteInput(static_cast<std::uint32_t>(clock_.NowMilliseconds()));
    }
}

MonitorState IdleMonitor::State() const {
    const ActivityBaseline& seen = detector_.Baseline();
    const IdlePeriodState& period = period_.State();
    MonitorState state;
    state.LastCursorX = seen.LastCursorX;
    state.LastCursorY = seen.LastCursorY;
    state.LastInputTick = seen.LastInputTick;
    state.ShownAt = seen.ShownAt;
    state.IdleThisTick = period.IdleThisTick;
    state.ActionTaken = period.ActionTaken;
    state.IdleStart = period.IdleStart;
    state.LastShownSeconds = period.LastShownSeconds;
    state.IdleSeconds = period.IdleSeconds;
    state.Started = period.Started;
    state.WarningShown = period.WarningShown;
    state.ActionFailed = period.ActionFailed;
    state.NextAttemptSeconds = period.NextAttemptSeconds;
    state.SessionLocked = period.SessionLocked;
    state.WaitingForInput = period.WaitingForInput;
    state.DisplayHeld = period.DisplayHeld;
    state.DisplayHoldNoted = period.DisplayHoldNoted;
    state.Checks = checks_;
    state.LastCheckAt = lastCheckAt_;
    state.NextCheckDelay = nextCheckDelay_;
    return state;
}

}  // namespace dozewarden

namespace dozewarden {

GuardReport IdleMonitor::Report(std::uint32_t nextCheckMs) const {
    GuardReport report;
    report.checks = checks_;
    report.facts = period_.Facts();
    report.nextCheckAt = lastCheckAt_ + nextCheckMs;
    const std::int64_t warningSeconds =
        std::clamp<std::int64_t>(settings_.WarningSeconds, 0, 0xFFFFFFFF / 1000);
    report.warningMs = static_cast<std::uint32_t>(warningSeconds * 1000);
    if (const auto limitAt = period_.LimitAt()) {
        report.limitAt = *limitAt;
        report.warningAt = *limitAt > report.warningMs ? *limitAt - report.warningMs : 0;
    }
    const ActionDefinition* action = FindAction(settings_.TimeoutAction);
    if (action == nullptr) action = &DefaultAction();
    report.action = static_cast<std::uint32_t>(action - kActions.data());
    report.actionTaken = period_.State().ActionTaken;
    report.limitSeconds = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(settings_.TimeoutSeconds, INT32_MIN, INT32_MAX));
    const MonitorState state = State();
    report.counting = report.actionTaken        ? ReportedCounting::kActionTaken
                      : state.SessionLocked     ? ReportedCounting::kLocked
                      : period_.Exempt()        ? ReportedCounting::kExempt
                      : period_.HeldByProgram() ? ReportedCounting::kHeldByProgram
                      : state.DisplayHeld       ? ReportedCounting::kDisplayHeld
                      : state.WaitingForInput   ? ReportedCounting::kWaitingForInput
                      : state.WarningShown      ? ReportedCounting::kWarning
                                                : ReportedCounting::kCounting;
    return report;
}

}  // namespace dozewarden
