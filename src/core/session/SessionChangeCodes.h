#pragma once

#include <cstdint>

namespace dozewarden {

// The codes Windows gives a change of a session: the guard's WM_WTSSESSION_CHANGE (its
// wParam) and the service's SERVICE_CONTROL_SESSIONCHANGE (its event type) carry the same.
enum class SessionChangeCode : std::uint32_t {
    kConsoleConnect = 1,
    kConsoleDisconnect = 2,
    kRemoteConnect = 3,
    kRemoteDisconnect = 4,
    kLogon = 5,
    kLogoff = 6,
    kLock = 7,
    kUnlock = 8,
    kRemoteControl = 9,
    kCreate = 10,
    kTerminate = 11,
};

constexpr std::uint32_t CodeNumber(SessionChangeCode code) {
    return static_cast<std::uint32_t>(code);
}

// Whether the change says that someone came to the session: logged on, unlocked it or
// connected to it. The guard then counts the idle time afresh; the service makes sure the
// session has a guard.
constexpr bool SomeoneArrived(std::uint32_t code) {
    switch (static_cast<SessionChangeCode>(code)) {
        case SessionChangeCode::kLogon:
        case SessionChangeCode::kConsoleConnect:
        case SessionChangeCode::kRemoteConnect:
        case SessionChangeCode::kUnlock:
            return true;
        default:
            return false;
    }
}

}  // namespace dozewarden
