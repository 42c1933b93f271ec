#include "GuardEnds.h"

#include "ServiceApi.h"
#include "common/SystemMessage.h"

namespace dozewarden::win32 {

void CALLBACK GuardWatch::OnEnded(void* context, BOOLEAN) {
    auto* watch = static_cast<GuardWatch*>(context);
    watch->ends_.Post(watch->sessionId_, watch->serial_);
}

std::optional<CallFailure> GuardEnds::Start() {
    event_ = UniqueKernelHandle(ServiceCalls().CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_) {
        const DWORD error = ::GetLastError();
        return CallFailure{"CreateEventW", error, SystemMessage(error)};
    }
    return std::nullopt;
}

std::unique_ptr<GuardWatch> GuardEnds::Watch(std::uint32_t sessionId, HANDLE process,
                                             std::optional<CallFailure>& failure) {
    std::unique_ptr<GuardWatch> watch(new GuardWatch(*this, sessionId, nextSerial_++));
    // Once only: a process stays signalled after its end.
    if (!ServiceCalls().RegisterWaitForSingleObject(watch->wait_.Put(), process,
                                                    &GuardWatch::OnEnded, watch.get(), INFINITE,
                                                    WT_EXECUTEONLYONCE)) {
        const DWORD error = ::GetLastError();
        // Whatever the failed call left in the slot is no wait to cancel.
        (void)watch->wait_.Release();
        failure = CallFailure{"RegisterWaitForSingleObject", error, SystemMessage(error)};
        return nullptr;
    }
    return watch;
}

void GuardEnds::Post(std::uint32_t sessionId, std::uint64_t serial) {
    {
        const std::lock_guard lock(mutex_);
        ended_.push_back({sessionId, serial});
    }
    ::SetEvent(event_.Get());
}

std::vector<GuardEnds::Ended> GuardEnds::TakeEnded() {
    std::vector<Ended> ended;
    const std::lock_guard lock(mutex_);
    ended.swap(ended_);
    return ended;
}

}  // namespace dozewarden::win32
