#pragma once

#include <optional>
#include <span>

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// Something the message loop waits for besides window messages: a kernel object that
// gets signalled, and optionally a moment (a timeout from now).
class LoopWaiter {
public:
    virtual ~LoopWaiter() = default;
    // The object to wait for; it must stay the same while the loop runs. nullptr for a
    // waiter that has only moments.
    virtual HANDLE Handle() const = 0;
    virtual void OnSignalled() = 0;
    // Milliseconds until OnTimeout is due; empty for none.
    virtual std::optional<DWORD> TimeoutMs() const { return std::nullopt; }
    virtual void OnTimeout() {}
};

// Dispatches the thread's messages and calls the waiters when their objects are
// signalled or their time has come, until WM_QUIT. Sleeps in between. Messages that never
// stop coming (any program on the desktop can post them) hold up neither the objects nor
// the moments. Returns the exit
// code 0: a WM_QUIT's own code, which any program can post to the thread, is not
// passed on, so that it cannot pass for an exit code of the program's own.
int RunMessageLoop(std::span<LoopWaiter* const> waiters);

}  // namespace dozewarden::win32
