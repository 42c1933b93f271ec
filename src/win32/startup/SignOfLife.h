#pragma once

#include <cstdint>
#include <optional>

#include "idle/IdleMonitor.h"
#include "service/GuardChannel.h"
#include "settings/SettingsSources.h"
#include "startup/ServiceReport.h"

namespace dozewarden::win32 {

// What the guard gives the service after every check, when the service started it: the
// sign of life, without which the service replaces it, and the report of the check
// (ServiceReport). A guard started by hand gives neither.
class SignOfLife {
public:
    explicit SignOfLife(const std::optional<GuardChannel>& channel)
        : channel_(channel), report_(channel ? channel->report : std::nullopt) {}

    // After a check whose monitor wants the next in delayMs: the sign and the report, and
    // the delay the checks keep, which is at most the wait the service expects.
    std::uint32_t Give(const IdleMonitor& monitor, std::uint32_t delayMs,
                       const SettingsSources& sources);
    // Why the report cannot be written; the service then has only the sign of life.
    const std::optional<CallFailure>& ReportFailure() const { return report_.Failure(); }

private:
    std::optional<GuardChannel> channel_;
    ServiceReport report_;
};

}  // namespace dozewarden::win32
