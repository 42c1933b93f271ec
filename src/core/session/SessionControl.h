#pragma once

#include <cstdint>
#include <optional>

namespace dozewarden {

// Options of ExitWindows.
inline constexpr std::int32_t kExitLogOff = 0;
inline constexpr std::int32_t kExitShutdown = 1;
inline constexpr std::int32_t kExitReboot = 2;
inline constexpr std::int32_t kExitPowerOff = 8;

// ExitWindowsEx flags for an option (always forcing other programs to close);
// empty for an option that ends nothing.
std::optional<std::uint32_t> ExitWindowsFlags(std::int32_t aOption);

// Locks or ends the session, or ends the program itself.
class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual void LockComputer() = 0;
    virtual void ExitWindows(std::int32_t aOption) = 0;
    virtual void EndProgram() = 0;
};

}  // namespace dozewarden
