#include "startup/MessageLoop.h"

#include <algorithm>
#include <vector>

namespace dozewarden::win32 {

namespace {

// Dispatches what is queued; false once WM_QUIT came.
bool DispatchQueued() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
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
    std::vector<HANDLE> handles;
    for (LoopWaiter* waiter : waiters) handles.push_back(waiter->Handle());
    const auto count = static_cast<DWORD>(std::min<std::size_t>(handles.size(),
                                                                MAXIMUM_WAIT_OBJECTS - 1));
    while (true) {
        DWORD timeout = INFINITE;
        for (DWORD i = 0; i < count; ++i) {
            if (const auto due = waiters[i]->TimeoutMs()) timeout = std::min(timeout, *due);
        }
        // MWMO_INPUTAVAILABLE: also wake for messages that were already in the queue.
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, handles.data(), timeout,
                                                         QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke < WAIT_OBJECT_0 + count) {
            waiters[woke - WAIT_OBJECT_0]->OnSignalled();
        } else if (woke == WAIT_OBJECT_0 + count) {
            if (!DispatchQueued()) return 0;
        } else if (woke == WAIT_TIMEOUT) {
            for (DWORD i = 0; i < count; ++i) {
                if (const auto due = waiters[i]->TimeoutMs(); due && *due == 0) {
                    waiters[i]->OnTimeout();
                }
            }
        } else {
            // WAIT_FAILED: the window and its timers still need their messages.
            return RunPlainLoop();
        }
    }
}

}  // namespace dozewarden::win32
