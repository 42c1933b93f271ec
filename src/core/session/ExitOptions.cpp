#include "session/SessionControl.h"

namespace dozewarden {

namespace {

// ExitWindowsEx flags.
constexpr std::uint32_t kEwxLogOff = 0x00;
constexpr std::uint32_t kEwxShutdown = 0x01;
constexpr std::uint32_t kEwxReboot = 0x02;
constexpr std::uint32_t kEwxForce = 0x04;
constexpr std::uint32_t kEwxPowerOff = 0x08;

}  // namespace

std::optional<std::uint32_t> ExitWindowsFlags(std::int32_t aOption) {
    switch (aOption) {
        case kExitLogOff:
            return kEwxLogOff | kEwxForce;
        case kExitShutdown:
            return kEwxShutdown | kEwxForce;
        case kExitReboot:
            return kEwxShutdown | kEwxReboot | kEwxForce;
        case kExitPowerOff:
            return kEwxPowerOff | kEwxForce;
        default:
            return std::nullopt;
    }
}

}  // namespace dozewarden
