#include "startup/CheckTimer.h"

#include "common/Api.h"
#include "common/SystemMessage.h"
#include "entries/GuardTexts.h"

namespace dozewarden::win32 {

std::optional<CallFailure> CheckTimer::Create() {
    timer_ = UniqueKernelHandle(
        Api().CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE | SYNCHRONIZE));
    if (!timer_) {
        return LastFailureOf("CreateWaitableTimerExW");
    }
    return std::nullopt;
}

void CheckTimer::Arm(std::uint32_t delayMs) {
    nextMs_ = delayMs;
    // The timer repeats at its interval: only a new interval needs a call.
    if (delayMs == periodMs_) {
        return;
    }
    // A few milliseconds either way cost the user nothing; the system may merge the
    // wake-up with others.
    constexpr ULONG kToleranceMs = 20;
    LARGE_INTEGER due{};
    due.QuadPart = -10'000LL * delayMs;  // relative, in 100 ns
    if (Api().SetWaitableTimerEx(timer_.Get(), &due, static_cast<LONG>(delayMs), nullptr,
                                 nullptr, nullptr, kToleranceMs)) {
        periodMs_ = delayMs;
        dueAt_.reset();
        return;
    }
    // The loop's own wait brings the check instead, and the next check asks again.
    const CallFailure failure = LastFailureOf("SetWaitableTimerEx");
    periodMs_ = 0;
    (void)::CancelWaitableTimer(timer_.Get());
    dueAt_ = clock_.NowMilliseconds() + delayMs;
    if (!failureWritten_) {
        failureWritten_ = true;
        eventLog_.WriteEventLogEntry(CheckTimerFailedText(failure), kEntryWarning,
                                     kEventTimerFailed);
    }
}

std::optional<std::uint64_t> CheckTimer::DueInMs(std::uint64_t now) const {
    if (!dueAt_) return std::nullopt;
    return *dueAt_ > now ? *dueAt_ - now : 0;
}

}  // namespace dozewarden::win32
