#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "idle/ActivityDetector.h"
#include "idle/IdlePeriod.h"
#include "idle/InputSource.h"
#include "idle/MonitorParts.h"
#include "settings/Settings.h"

namespace dozewarden {

// The monitor's state as one record: the readings the next check compares with, the
// idle period's state and the schedule of the checks.
struct MonitorState {
    // The cursor as last asked (see ActivityBaseline).
    std::int32_t LastCursorX = 0;
    std::int32_t LastCursorY = 0;
    bool IdleThisTick = false;
    bool ActionTaken = false;
    std::uint64_t IdleStart = 0;  // clock milliseconds at which the idle period began
    float LastShownSeconds = 0;
    float IdleSeconds = 0;
    bool Started = false;
    // Last-input tick seen at the previous check; empty when it could not be read.
    std::optional<std::uint32_t> LastInputTick;
    bool WarningShown = false;
    std::optional<std::uint64_t> ShownAt;
    bool ActionFailed = false;
    float NextAttemptSeconds = 0;
    bool SessionLocked = false;
    bool WaitingForInput = false;
    bool DisplayHeld = false;
    bool DisplayHoldNoted = false;
    // The checks run so far, the clock reading of the last one, and how long after it
    // the next one is needed.
    std::uint32_t Checks = 0;
    std::uint64_t LastCheckAt = 0;
    std::uint32_t NextCheckDelay = 1000;
};

// The idle check: what the user did since the previous check (ActivityDetector), what
// that means for the idle period (IdlePeriod), and when the next check is needed.
class IdleMonitor {
public:
    // guardedSince: set for a guard that follows an earlier one in the session, the clock
    // reading at which the session's first guard started. The count then goes on from the
    // session's last input (never from before this moment), not from this guard's start.
    // carried: what the guard before reported of the idle period (see IdlePeriod::Resume).
    IdleMonitor(const Settings& settings, InputSource& input, Clock& clock, WarningWindow& window,
                TimeoutActionRunner& action, IdleMonitorExtras extras = {},
                std::optional<std::uint64_t> guardedSince = std::nullopt,
                std::optional<IdleFacts> carried = std::nullopt);

    // One check; afterwards State().NextCheckDelay says when the next one is needed.
    void CheckIdle();
    // The input is read from another source from now on (see ActivityDetector).
    void InputSourceChanged(std::optional<std::uint32_t> previousSourceTick) {
        detector_.SourceChanged(previousSourceTick);
    }
    // The session was unlocked or connected to. After a lock or disconnect that worked this
    // is input at this moment: whoever came back may not have touched a key (a face, a
    // saved connection), and without it nothing would count again. Otherwise it changes
    // nothing: the notice can come from any program, and then at most locks a locked
    // session once more.
    void SessionReturned();
    MonitorState State() const;
    // The report for the service after a check, whose next check comes nextCheckMs after it.
    GuardReport Report(std::uint32_t nextCheckMs) const;

    // ExemptGroups: see IdlePeriod::SetExempt. Set between checks.
    void SetExempt(bool exempt, std::string statusText = {}) {
        period_.SetExempt(exempt, std::move(statusText));
    }
    bool Exempt() const { return period_.Exempt(); }
    bool HeldByProgram() const { return period_.HeldByProgram(); }

private:
    std::uint32_t DelayToNextCheck(std::uint64_t now, bool tickReadable) const;

    const Settings& settings_;
    Clock& clock_;
    std::optional<std::uint64_t> guardedSince_;
    std::optional<IdleFacts> carried_;
    ActivityDetector detector_;
    IdlePeriod period_;
    std::uint32_t checks_ = 0;
    std::uint64_t lastCheckAt_ = 0;
    std::uint32_t nextCheckDelay_ = 1000;
};

}  // namespace dozewarden
