#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "idle/HoldOffRule.h"
#include "language/ShownTexts.h"

namespace dozewarden {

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
// that does nothing, which has nothing to retry; kLocked says the session is locked (or
// disconnected) now, so that nothing need show or count behind the lock screen.
enum class ActionOutcome { kDone, kFailed, kLocked };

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
    // True while a program of this session keeps the display on, the shell is in
    // presentation mode or a full-screen Direct3D program runs.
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
    // HoldOffPrograms: the session's processes, and where the rule reports.
    SessionPrograms* programs = nullptr;
    HoldOffNotes* holdOffNotes = nullptr;
    // The window's texts in the user's language; without them English, and the
    // settings' message as it stands.
    const ShownTexts* texts = nullptr;
};

// Rounds to the nearest whole number, halves to the even neighbour, clamped to 32 bits.
std::int32_t RoundHalfEven(float value);

}  // namespace dozewarden
