#pragma once

#include <functional>
#include <optional>
#include <span>

#include "common/LoopWaiter.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// Dispatches the thread's messages and calls the waiters when their objects are
// signalled or their time has come, until WM_QUIT. Sleeps in between. Messages that never
// stop coming (any program on the desktop can post them) hold up neither the objects nor
// the moments. Returns the exit code 0: a WM_QUIT's own code, which any program can post
// to the thread, is not passed on. For tools and tests; the guard's window runs
// RunWindowLoop, which no WM_QUIT ends.
int RunMessageLoop(std::span<LoopWaiter* const> waiters);

// How the guard's window loop ends: only when end is signalled. The guard posts no
// WM_QUIT, so each one that comes (to a window or to the thread) is another program's:
// foreignQuit hears of it, and nothing else happens.
struct WindowLoopEnd {
    HANDLE end = nullptr;
    std::function<void()> foreignQuit;
};

// RunMessageLoop for the guard's window thread: the same dispatch and waiters, ended only
// by end.end.
void RunWindowLoop(std::span<LoopWaiter* const> waiters, const WindowLoopEnd& end);

// The checks' loop: calls the waiters when their objects are signalled or their time has
// come, and reads no message at all, so no program can hold it up. Returns once end is
// signalled (nullopt), or the failed wait.
std::optional<CallFailure> RunWaitLoop(std::span<LoopWaiter* const> waiters, HANDLE end);

}  // namespace dozewarden::win32
