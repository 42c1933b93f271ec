#include "service/NoUserTimer.h"

#include <algorithm>

namespace dozewarden {

NoUserTimer::NoUserTimer(ServiceTime serviceStart) : unusedSince_(serviceStart) {}

void NoUserTimer::Reset(ServiceTime now) {
    unusedSince_ = now;
    attempts_ = 0;
    firstAttemptAt_ = 0;
    nextAttemptAt_ = 0;
    lastFailure_.reset();
}

void NoUserTimer::Observe(ServiceTime now, bool inUse) {
    // Seen in use, or seen free after being in use: either way in use until now.
    if (inUse || inUse_) Reset(std::max(now, unusedSince_));
    inUse_ = inUse;
}

void NoUserTimer::Restart(ServiceTime now) { Reset(std::max(now, unusedSince_)); }

bool NoUserTimer::Due(ServiceTime now, ServiceTime limit) const {
    if (inUse_ || limit <= 0) return false;
    if (attempts_ > 0) return now >= nextAttemptAt_;
    return now - unusedSince_ >= limit;
}

std::optional<ServiceTime> NoUserTimer::TimeUntilDue(ServiceTime now, ServiceTime limit) const {
    if (inUse_ || limit <= 0) return std::nullopt;
    const ServiceTime dueAt = attempts_ > 0 ? nextAttemptAt_ : unusedSince_ + limit;
    return std::max<ServiceTime>(0, dueAt - now);
}

ServiceTime NoUserTimer::UnusedFor(ServiceTime now) const {
    return inUse_ ? 0 : std::max<ServiceTime>(0, now - unusedSince_);
}

bool NoUserTimer::Attempted(ServiceTime now, ServiceTime retryDelay,
                            const std::optional<std::string>& failure) {
    if (attempts_ == 0) firstAttemptAt_ = now;
    ++attempts_;
    nextAttemptAt_ = now + retryDelay;
    const bool report = failure && failure != lastFailure_;
    lastFailure_ = failure;
    return report;
}

}  // namespace dozewarden
