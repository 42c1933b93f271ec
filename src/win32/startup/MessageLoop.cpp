#include "startup/MessageLoop.h"

#include <algorithm>
#include <vector>

#include "common/Api.h"
#include "common/SystemMessage.h"

namespace dozewarden::win32 {

namespace {

// At most this many messages between two looks at the waiters. Any program on the desktop
// can post to the program's windows; one that posts without pause would otherwise keep the
// loop dispatching for ever, and the waiters with it.
constexpr int kMessagesPerTurn = 64;

// The waiters' objects and whose they are, with room for one more object first (the
// loop's end); waiters with a moment only have none.
struct WaitSet {
    std::vector<HANDLE> handles;
    std::vector<LoopWaiter*> owners;

    WaitSet(std::span<LoopWaiter* const> waiters, HANDLE end) {
        if (end) handles.push_back(end);
        for (LoopWaiter* waiter : waiters) {
            if (waiter->Handle() == nullptr || handles.size() == MAXIMUM_WAIT_OBJECTS - 1) continue;
            handles.push_back(waiter->Handle());
            owners.push_back(waiter);
        }
    }
};

DWORD NextTimeout(std::span<LoopWaiter* const> waiters) {
    DWORD timeout = INFINITE;
    for (LoopWaiter* waiter : waiters) {
        if (const auto due = waiter->TimeoutMs()) timeout = std::min(timeout, *due);
    }
    return timeout;
}

// Moments that have come: after a timeout, and also while objects or messages that keep
// coming never let the wait time out.
void CallDueMoments(std::span<LoopWaiter* const> waiters) {
    for (LoopWaiter* waiter : waiters) {
        if (const auto due = waiter->TimeoutMs(); due && *due == 0) waiter->OnTimeout();
    }
}

// Dispatches what is queued, up to kMessagesPerTurn; false once a WM_QUIT came that
// ends the loop. With foreignQuit, none does: each is reported and dropped.
bool DispatchQueued(const std::function<void()>* foreignQuit) {
    MSG message{};
    for (int i = 0; i < kMessagesPerTurn; ++i) {
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return true;
        if (message.message == WM_QUIT) {
            if (!foreignQuit) return false;
            if (*foreignQuit) (*foreignQuit)();
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

// The plain loop, for when waiting on the objects fails: the window and its timers still
// need their messages. Without foreignQuit it ends at WM_QUIT; with it, when end is
// signalled (looked at between messages) or GetMessageW fails.
void RunPlainLoop(HANDLE end, const std::function<void()>* foreignQuit) {
    MSG message{};
    while (true) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0 || message.message == WM_QUIT) {
            if (!foreignQuit) return;
            if (*foreignQuit) (*foreignQuit)();
        } else {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (end && ::WaitForSingleObject(end, 0) == WAIT_OBJECT_0) return;
    }
}

void RunLoop(std::span<LoopWaiter* const> waiters, HANDLE end,
             const std::function<void()>* foreignQuit) {
    const WaitSet set(waiters, end);
    const auto count = static_cast<DWORD>(set.handles.size());
    const DWORD first = end ? 1 : 0;
    while (true) {
        // MWMO_INPUTAVAILABLE: also wake for messages that were already in the queue. An
        // object that is signalled is reported before the messages, the end first.
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, set.handles.data(),
                                                         NextTimeout(waiters), QS_ALLINPUT,
                                                         MWMO_INPUTAVAILABLE);
        if (end && woke == WAIT_OBJECT_0) return;
        if (woke >= WAIT_OBJECT_0 + first && woke < WAIT_OBJECT_0 + count) {
            set.owners[woke - WAIT_OBJECT_0 - first]->OnSignalled();
        } else if (woke == WAIT_OBJECT_0 + count) {
            if (!DispatchQueued(foreignQuit)) return;
        } else if (woke != WAIT_TIMEOUT) {
            RunPlainLoop(end, foreignQuit);
            return;
        }
        CallDueMoments(waiters);
    }
}

}  // namespace

int RunMessageLoop(std::span<LoopWaiter* const> waiters) {
    RunLoop(waiters, nullptr, nullptr);
    return 0;
}

void RunWindowLoop(std::span<LoopWaiter* const> waiters, const WindowLoopEnd& end) {
    RunLoop(waiters, end.end, &end.foreignQuit);
}

std::optional<CallFailure> RunWaitLoop(std::span<LoopWaiter* const> waiters, HANDLE end) {
    const WaitSet set(waiters, end);
    const auto count = static_cast<DWORD>(set.handles.size());
    while (true) {
        const DWORD woke =
            Api().WaitForMultipleObjects(count, set.handles.data(), FALSE, NextTimeout(waiters));
        if (woke == WAIT_OBJECT_0) return std::nullopt;
        if (woke > WAIT_OBJECT_0 && woke < WAIT_OBJECT_0 + count) {
            set.owners[woke - WAIT_OBJECT_0 - 1]->OnSignalled();
        } else if (woke != WAIT_TIMEOUT) {
            return LastFailureOf("WaitForMultipleObjects");
        }
        CallDueMoments(waiters);
    }
}

}  // namespace dozewarden::win32
