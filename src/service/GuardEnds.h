#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

class GuardEnds;

// One guard's process watched by a thread-pool wait. Dropping it cancels the wait and
// waits for a callback that is running, so it must go before the process handle is closed.
class GuardWatch {
public:
    GuardWatch(const GuardWatch&) = delete;
    GuardWatch& operator=(const GuardWatch&) = delete;

    std::uint64_t Serial() const { return serial_; }

private:
    friend class GuardEnds;
    GuardWatch(GuardEnds& ends, std::uint32_t sessionId, std::uint64_t serial)
        : ends_(ends), sessionId_(sessionId), serial_(serial) {}
    static void CALLBACK OnEnded(void* context, BOOLEAN timedOut);

    GuardEnds& ends_;
    std::uint32_t sessionId_;
    std::uint64_t serial_;
    UniquePoolWait wait_;
};

// Learns of the end of any number of guards: each guard's process is waited for by the
// system's thread pool (RegisterWaitForSingleObject, which spreads the waits over as many
// pool threads as they need), and an end sets one event that the service's loop waits on.
class GuardEnds {
public:
    struct Ended {
        std::uint32_t sessionId;
        std::uint64_t serial;  // the watch's, to tell an old guard's end from its successor's
    };

    // The event's failure, if it cannot be created.
    std::optional<CallFailure> Start();
    HANDLE Event() const { return event_.Get(); }

    // Watches process (which must stay open while the watch lives) for the session.
    std::unique_ptr<GuardWatch> Watch(std::uint32_t sessionId, HANDLE process,
                                      std::optional<CallFailure>& failure);

    // The ends since the last call, oldest first.
    std::vector<Ended> TakeEnded();

private:
    friend class GuardWatch;
    void Post(std::uint32_t sessionId, std::uint64_t serial);

    UniqueKernelHandle event_;
    std::mutex mutex_;
    std::vector<Ended> ended_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace dozewarden::win32
