#include "startup/MessageLoop.h"

#include <algorithm>
#include <vector>

namespace dozewarden::win32 {

namespace {

// At most this many messages between two looks at the waiters. Any program on the desktop
// can post to the program's windows; one that posts without pause would otherwise keep the
// loop dispatching for ever, and WM_TIMER, which comes only while no posted message waits,
// with it.
constexpr int kMessagesPerTurn = 64;

// Dispatches what is queued, up to kMessagesPerTurn; false once WM_QUIT came.
bool DispatchQueued() {
    MSG message{};
    for (int i = 0; i < kMessagesPerTurn; ++i) {
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return true;
        if (message.message == WM_QUIT) return false;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

// The plain loop, for when waiting on the objects fails.
int RunPlainLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int RunMessageLoop(std::span<LoopWaiter* const> waiters) {
    // The objects to wait for and whose they are; waiters with a moment only have none.
    std::vector<HANDLE> handles;
    std::vector<LoopWaiter*> owners;
    for (LoopWaiter* waiter : waiters) {
        if (waiter->Handle() == nullptr || handles.size() == MAXIMUM_WAIT_OBJECTS - 1) continue;
        handles.push_back(waiter->Handle());
        owners.push_back(waiter);
    }
    const auto count = static_cast<DWORD>(handles.size());
    while (true) {
        DWORD timeout = INFINITE;
        for (LoopWaiter* waiter : waiters) {
            if (const auto due = waiter->TimeoutMs()) timeout = std::min(timeout, *due);
        }
        // MWMO_INPUTAVAILABLE: also wake for messages that were already in the queue. An
        // object that is signalled is reported before the messages.
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, handles.data(), timeout,
                                                         QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke < WAIT_OBJECT_0 + count) {
            owners[woke - WAIT_OBJECT_0]->OnSignalled();
        } else if (woke == WAIT_OBJECT_0 + count) {
            if (!DispatchQueued()) return 0;
        } else if (woke != WAIT_TIMEOUT) {
            // WAIT_FAILED: the window and its timers still need their messages.
            return RunPlainLoop();
        }
        // Moments that have come: after a timeout, and also while messages that keep
        // coming never let the wait time out.
        for (LoopWaiter* waiter : waiters) {
            if (const auto due = waiter->TimeoutMs(); due && *due == 0) waiter->OnTimeout();
        }
    }
}

}  // namespace dozewarden::win32
