#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "startup/MessageLoop.h"

namespace dozewarden::win32 {

// Makes the check come when the check timer's message does not. WM_TIMER is made only
// while no posted message waits, so a program of the user's that posts to the guard's
// windows without pause would stop the checks, and with them the warning, the action
// and the sign of life. The loop calls the check itself once the timer is this late;
// while the timer comes, the backstop never does.
class CheckBackstop final : public LoopWaiter {
public:
    static constexpr std::uint32_t kLateMs = 1000;

    explicit CheckBackstop(std::function<void()> check) : check_(std::move(check)) {}

    // The next check is due delayMs from now.
    void Expect(std::uint32_t delayMs);

    HANDLE Handle() const override { return nullptr; }
    void OnSignalled() override {}
    std::optional<DWORD> TimeoutMs() const override;
    void OnTimeout() override;

private:
    std::function<void()> check_;
    std::optional<ULONGLONG> lateAt_;
};

}  // namespace dozewarden::win32
