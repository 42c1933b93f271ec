#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/Settings.h"

namespace dozewarden {

struct CursorPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const CursorPosition&) const = default;
};

// The user's input as the system reports it.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Tick of the last input event in the session, if the system reports one.
    virtual std::optional<std::uint32_t> LastInputTick() = 0;
    // Asynchronous key state word of a virtual key (1..256).
    virtual std::int16_t KeyState(int virtualKey) = 0;
    // Cursor position in screen coordinates; empty when the query fails.
    virtual std::optional<CursorPosition> Cursor() = 0;
    // True when the wheel was turned since the previous call.
    virtual bool TakeWheelTurned() = 0;
};

// Monotonic milliseconds that go on counting while the computer sleeps. Their low
// 32 bits are the time base of InputSource::LastInputTick (both are the system's
// tick count), so the age of the last input can be told.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMilliseconds() = 0;
    // Current local date and time: short date, a blank, long time.
    virtual std::string DateTimeText() = 0;
};

// What the monitor does with the warning window.
class WarningWindow {
public:
    virtual ~WarningWindow() = default;
    virtual void SetStatusText(const std::string& text) = 0;  // lblStatus
    virtual void SetTimerText(const std::string& text) = 0;   // lblTimer
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetFlashing(bool enabled) = 0;  // tmrFlash
    virtual void MakeTopMost() = 0;
    virtual void MakeNotTopMost() = 0;
};

// Whether the action did what it was asked. kDone also stands for an action word
// that does nothing, which has nothing to retry.
enum class ActionOutcome { kDone, kFailed };

// Carries out the configured action when the idle limit is reached.
class TimeoutActionRunner {
public:
    virtual ~TimeoutActionRunner() = default;
    // The first attempt of an idle period.
    virtual ActionOutcome RunTimeoutAction(std::int32_t seconds) = 0;
    // A further attempt after a failed one, in the same idle period.
    virtual ActionOutcome RetryTimeoutAction(std::int32_t seconds) = 0;
};

// Whether a program asks that the display stay on: a video call, a presentation, a film.
class DisplayRequests {
public:
    virtual ~DisplayRequests() = default;
    // True while a program keeps the display on, the shell is in presentation mode or a
    // full-screen Direct3D program runs.
    virtual bool DisplayKeptOn() = 0;
};

// What the monitor reports for the entries of the options that change its count.
class MonitorNotes {
public:
    virtual ~MonitorNotes() = default;
    // WaitForFirstInput: the first input after start came; the count begins now.
    virtual void CountingBegan() = 0;
    // IgnoreWhileDisplayRequired: the idle time stands still while the display is kept
    // on. Once per idle period.
    virtual void DisplayHoldBegan() = 0;
};

// The parts only the options need; either may be missing, and the option then does nothing.
struct IdleMonitorExtras {
    DisplayRequests* display = nullptr;
    MonitorNotes* notes = nullptr;
    // Set for a guard that follows an earlier one in the session: the clock reading at
    // which the session's first guard started. The count then goes on from the session's
    // last input (never from before this moment), not from this guard's start.
    std::optional<std::uint64_t> guardedSince;
};

struct MonitorState {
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
    // The warning is on screen; ShownAt is the clock reading of the check that showed
    // it, while the next check has yet to run.
    bool WarningShown = false;
    std::optional<std::uint64_t> ShownAt;
    // The action failed in this idle period; it is tried again at NextAttemptSeconds.
    bool ActionFailed = false;
    float NextAttemptSeconds = 0;
    // WaitForFirstInput: no input has been seen since start; nothing is counted yet.
    bool WaitingForInput = false;
    // IgnoreWhileDisplayRequired: the idle time stood still at the last check, and a
    // hold was reported in this idle period.
    bool DisplayHeld = false;
    bool DisplayHoldNoted = false;
    // The checks run so far, the clock reading of the last one, and how long after it
    // the next one is needed.
    std::uint32_t Checks = 0;
    std::uint64_t LastCheckAt = 0;
    std::uint32_t NextCheckDelay = 1000;
};

// Rounds to the nearest whole number, halves to the even neighbour, clamped to 32 bits.
std::int32_t RoundHalfEven(float value);

// The once-a-second idle check and its state.
class IdleMonitor {
public:
    IdleMonitor(const Settings& settings, InputSource& input, Clock& clock, WarningWindow& window,
                TimeoutActionRunner& action, IdleMonitorExtras extras = {});

    // One check; afterwards State().NextCheckDelay says when the next one is needed.
    void CheckIdle();
    const MonitorState& State() const { return state_; }

private:
    void Check(std::uint64_t now, std::uint64_t previousCheck);
    std::uint32_t DelayToNextCheck(std::uint64_t now) const;
    void IdleEnded();
    // The first check of a guard that follows another: false when it goes on as a first
    // start would (the last input cannot be read, or WaitForFirstInput has seen none).
    bool ResumeFromLastInput(std::uint64_t now, std::optional<std::uint32_t> lastInputTick);
    // True when input came since the previous check; tickOfInput is set when only the
    // last-input tick told, and says when.
    bool InputSinceLastCheck(std::optional<std::uint32_t> lastInputTick, std::uint64_t now,
                             bool cursorOrWheelMoved, std::optional<std::uint32_t>& tickOfInput);
    bool KeyPressedSinceLastQuery();
    bool AnyKeyDownOrPressed();
    void ShowWarning(std::uint64_t now, std::int64_t remaining);
    void HideWarning();
    void TakeAction();
    bool HeldByDisplay(std::uint64_t now);

    const Settings& settings_;
    InputSource& input_;
    Clock& clock_;
    WarningWindow& window_;
    TimeoutActionRunner& action_;
    IdleMonitorExtras extras_;
    MonitorState state_;
};

}  // namespace dozewarden
