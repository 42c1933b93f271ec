#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/GuardKeeper.h"
#include "session/SessionControl.h"

namespace dozewarden {

// A setting in effect in a session and where it came from ("computer policy").
struct SettingShown {
    std::string value;
    std::string source;
    bool operator==(const SettingShown&) const = default;
};

// What `dozewarden-service.exe status` shows of one session: what Windows and the service
// know, and what the session's guard reported at its last check.
struct SessionStatus {
    std::uint32_t sessionId = 0;
    std::string user;   // "LAB\ana", "" when nobody is logged on
    std::string state;  // "active", "disconnected", ...; "" when Windows does not say
    // The guard, while one runs; the rest of it only then.
    std::optional<std::uint32_t> guardProcessId;
    std::string guardStarted;  // the local date and time it started
    int restartsLastHour = 0;
    int replacementsLastHour = 0;
    // Without a guard: why ("the action nothing ran", "a start failed, retried").
    std::string noGuardReason;
    // From the guard's last report; empty while it has sent none.
    bool reported = false;
    std::string guarding;  // "counting", "exempt (ExemptGroups)", "held off (HoldOffPrograms)", ...
    SettingShown action;
    SettingShown limit;    // seconds
    SettingShown warning;  // seconds
    std::optional<std::int64_t> idleSeconds;
    // Seconds from now; 0 or less when due or past (the warning shows). Empty when the
    // count brings neither (exempt, held off, the action ran).
    std::optional<std::int64_t> warningInSeconds;
    std::optional<std::int64_t> actionInSeconds;
    // Seconds since that report.
    std::int64_t reportAgeSeconds = 0;

    bool operator==(const SessionStatus&) const = default;
};

struct ServiceStatus {
    std::string version;
    std::uint32_t serviceProcessId = 0;
    std::vector<SessionStatus> sessions;
};

// What the keeper knows of a session, as status shows it at now (the machine's tick, as
// the guards' reports use it); user, state and the guard's process are the caller's.
SessionStatus StatusOfKept(const KeptSession& kept, ServiceTime now);

// One block of lines per session, for an administrator's console.
std::string StatusText(const ServiceStatus& status);
// The same as one JSON document, for a management tool.
std::string StatusJson(const ServiceStatus& status);

// The part of the service's answer that `check` reads: a line per session with its id,
// the guard's process (0: none), the age of its last report in seconds (-1: none) and why
// none runs, tab-separated.
std::string ServiceViewLines(const ServiceStatus& status);
std::optional<std::vector<SessionStatus>> ParseServiceViewLines(std::string_view lines);

// Entry 1082: the service cannot answer `status`; it guards as before.
std::string StatusUnservedText(const CallFailure& failure);

}  // namespace dozewarden
