#pragma once

#include <cstdint>
#include <optional>

#include "common/WindowsApi.h"
#include "service/GuardReport.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// The guard's side of its report to the service: a view of the section whose handle the
// service gave it (GuardChannel::report), rewritten after every check. Without a section
// (a guard started by hand) it writes nothing.
class ServiceReport {
public:
    explicit ServiceReport(std::optional<std::uint64_t> section);
    ~ServiceReport();
    ServiceReport(const ServiceReport&) = delete;
    ServiceReport& operator=(const ServiceReport&) = delete;

    // Why the section given cannot be written; the service then keeps only the sign of life.
    const std::optional<CallFailure>& Failure() const { return failure_; }
    void Write(const GuardReport& report);

private:
    volatile std::uint64_t* view_ = nullptr;
    std::optional<CallFailure> failure_;
};

}  // namespace dozewarden::win32
