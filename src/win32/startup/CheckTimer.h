#pragma once

#include <cstdint>
#include <optional>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "eventlog/EventLog.h"
#include "idle/MonitorParts.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// The checks' timer: a waitable timer that repeats at the interval the last check asked
// for, and is set anew only when that changes, which keeps an idle check a minute down to
// the one wake-up. When it cannot be set, the checks' loop brings the check at its time
// instead (DueInMs), the next check asks again, and a warning says so once per run.
class CheckTimer {
public:
    CheckTimer(Clock& clock, EventLog& eventLog) : clock_(clock), eventLog_(eventLog) {}

    // The timer, before the first Arm; the failure that leaves the checks without one.
    std::optional<CallFailure> Create();
    const UniqueKernelHandle& Timer() const { return timer_; }
    // The next check in delayMs, and at that interval from then on.
    void Arm(std::uint32_t delayMs);
    // The wait the timer was last set to.
    std::uint32_t NextMs() const { return nextMs_; }
    // While the timer could not be set: milliseconds until the check is due.
    std::optional<std::uint64_t> DueInMs(std::uint64_t now) const;

private:
    Clock& clock_;
    EventLog& eventLog_;
    UniqueKernelHandle timer_;
    std::uint32_t nextMs_ = 0;
    std::uint32_t periodMs_ = 0;  // the interval the timer repeats at; 0: not set
    // When the timer could not be set: the clock reading at which the check is due.
    std::optional<std::uint64_t> dueAt_;
    bool failureWritten_ = false;
};

}  // namespace dozewarden::win32
