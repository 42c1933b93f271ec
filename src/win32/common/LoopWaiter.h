#pragma once

#include <optional>

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// Something a loop waits for besides window messages: a kernel object that gets
// signalled, and optionally a moment (a timeout from now).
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

}  // namespace dozewarden::win32
