#include "startup/CheckBackstop.h"

namespace dozewarden::win32 {

void CheckBackstop::Expect(std::uint32_t delayMs) {
    lateAt_ = ::GetTickCount64() + delayMs + kLateMs;
}

std::optional<DWORD> CheckBackstop::TimeoutMs() const {
    if (!lateAt_) return std::nullopt;
    const ULONGLONG now = ::GetTickCount64();
    return *lateAt_ > now ? static_cast<DWORD>(*lateAt_ - now) : 0;
}

void CheckBackstop::OnTimeout() {
    // The check expects the next one again.
    lateAt_.reset();
    check_();
}

}  // namespace dozewarden::win32
