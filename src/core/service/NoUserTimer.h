#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/GuardKeeper.h"

namespace dozewarden {

// When a machine that nobody uses is to be shut down or restarted (NoUserAction). The
// service tells it, whenever it wakes, whether the machine is in use: any session with a
// user (disconnected ones included), any session the keeper keeps, any running guard.
// The time without use counts from the last moment it was seen in use, and never from
// before the service's start (or a resume from sleep), so the action waits at least the
// whole limit after each of those.
class NoUserTimer {
public:
    explicit NoUserTimer(ServiceTime serviceStart);

    // What the service saw at now. Seen in use, the machine was in use until now.
    void Observe(ServiceTime now, bool inUse);

    // The count starts again, as at the service's start (after a resume from sleep).
    void Restart(ServiceTime now);

    // True when the action is due: not in use for at least limit milliseconds and no
    // attempt pending. limit 0 (or less): never.
    bool Due(ServiceTime now, ServiceTime limit) const;

    // How long the service may sleep before the action can be due; empty when it cannot
    // be without a change (in use, or the timer off).
    std::optional<ServiceTime> TimeUntilDue(ServiceTime now, ServiceTime limit) const;

    // How long the machine has been without use at now (0 while in use).
    ServiceTime UnusedFor(ServiceTime now) const;

    // The action was tried at now. failure: the failed call and its error when Windows
    // refused it, nothing when the request was accepted. Either way the next try is due
    // retryDelay later while nobody comes, in case the machine did not go down. True when
    // the failure is to be reported: the first of a run, or one that differs from the last.
    bool Attempted(ServiceTime now, ServiceTime retryDelay,
                   const std::optional<std::string>& failure);

    // The attempts since the machine was last in use (1 at the first).
    int Attempts() const { return attempts_; }
    // When the first of them was made.
    ServiceTime FirstAttemptAt() const { return firstAttemptAt_; }
    // True when the last attempt failed.
    bool LastAttemptFailed() const { return lastFailure_.has_value(); }

private:
    void Reset(ServiceTime now);

    ServiceTime unusedSince_;
    bool inUse_ = false;
    int attempts_ = 0;
    ServiceTime firstAttemptAt_ = 0;
    ServiceTime nextAttemptAt_ = 0;
    std::optional<std::string> lastFailure_;
};

}  // namespace dozewarden
