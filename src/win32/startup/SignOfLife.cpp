#include "startup/SignOfLife.h"

#include <algorithm>

namespace dozewarden::win32 {

std::uint32_t SignOfLife::Give(const IdleMonitor& monitor, std::uint32_t delayMs,
                               const SettingsSources& sources) {
    if (!channel_) {
        return delayMs;
    }
    // The sign of life for the service, which replaces a guard that stops checking; the
    // checks come at least as often as it expects them.
    ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(channel_->lifeEvent)));
    const std::uint32_t delay = std::min(delayMs, channel_->longestWaitMs);
    GuardReport report = monitor.Report(delay);
    report.actionSource = static_cast<std::uint8_t>(sources.TimeoutAction);
    report.limitSource = static_cast<std::uint8_t>(sources.TimeoutSeconds);
    report.warningSource = static_cast<std::uint8_t>(sources.WarningSeconds);
    report_.Write(report);
    return delay;
}

}  // namespace dozewarden::win32
