#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/OtherSessions.h"

namespace dozewarden {

// Options of ExitWindows.
inline constexpr std::int32_t kExitLogOff = 0;
inline constexpr std::int32_t kExitShutdown = 1;
inline constexpr std::int32_t kExitReboot = 2;
inline constexpr std::int32_t kExitPowerOff = 8;

// ExitWindowsEx flags for an option (always forcing other programs to close);
// empty for an option that ends nothing.
std::optional<std::uint32_t> ExitWindowsFlags(std::int32_t aOption);

// A Windows call that failed: its name, its error code and the system's text for it.
struct CallFailure {
    std::string call;
    std::uint32_t error = 0;
    std::string message;

    bool operator==(const CallFailure&) const = default;
};

// The failure as the guard's entries give it: "LockWorkStation returned error 120 (This
// function is not supported on this system.)".
inline std::string CallFailureText(const CallFailure& failure) {
    std::string text = failure.call + " returned error " + std::to_string(failure.error);
    if (!failure.message.empty()) text += " (" + failure.message + ")";
    return text;
}

// How a lock or a session end went. The request itself succeeded when failure is
// empty; a failed privilege step is reported beside it, since a log-off needs none.
struct SessionResult {
    std::optional<CallFailure> failure;
    std::optional<CallFailure> privilegeFailure;

    bool Succeeded() const { return !failure.has_value(); }
};

// Locks or ends the session, or ends the program itself.
class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual SessionResult LockComputer() = 0;
    virtual SessionResult ExitWindows(std::int32_t aOption) = 0;
    // Disconnects this program's own session from its client; the session and its
    // programs go on, and the user can connect to it again.
    virtual SessionResult DisconnectSession() = 0;
    virtual void EndProgram() = 0;
    // The machine's sessions and this program's own, asked before a reboot or shutdown.
    virtual SessionList ListSessions() = 0;
    virtual std::uint32_t OwnSessionId() = 0;
};

}  // namespace dozewarden
