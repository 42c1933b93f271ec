#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/GuardKeeper.h"
#include "service/ServicePolicy.h"
#include "session/SessionControl.h"

namespace dozewarden {

// Texts of the service's entries about its own settings (1070, 1071), a machine nobody
// uses (1072, 1073) and sessions left disconnected (1074, 1075), and of a retry that
// worked (1076).

// Why the settings entry is written.
enum class ServiceSettingsOccasion { kStart, kChanged };

// The service's settings in effect, in the settings entry's format: a heading, an empty
// line, then one "Name=value (source)" line per setting, lines ending in CR LF.
std::string ServiceSettingsText(const MachinePolicy& policy, ServiceSettingsOccasion occasion);

// A warning about a value that the service cannot use as meant; empty when there is none.
std::optional<std::string> ServiceSettingsWarning(const MachinePolicy& policy);

// The computer policy key cannot be watched for changes.
std::string PolicyUnwatchedByServiceText(const CallFailure& failure);

// Before the no-user action. unusedFor: how long no user has been logged on (or, at the
// service's start, how long the service has run).
std::string NoUserActionText(const MachinePolicy& policy, ServiceTime unusedFor);

// Windows refused the no-user action; retryAfter: when the service tries again.
std::string NoUserActionFailedText(NoUserAction action, const CallFailure& failure,
                                   ServiceTime retryAfter);

// Before the log-off of a disconnected session.
std::string DisconnectedLogOffText(std::uint32_t sessionId, std::string_view user,
                                   ServiceTime disconnectedFor, const PolicySeconds& limit);

std::string DisconnectedLogOffFailedText(std::uint32_t sessionId, std::string_view user,
                                         const CallFailure& failure, ServiceTime retryAfter);

// The state of a disconnected session could not be asked for before its log-off: it is
// kept as it is and asked for again after retryAfter.
std::string SessionStateUnknownText(std::uint32_t sessionId, std::string_view user,
                                    const CallFailure& failure, ServiceTime retryAfter);

// A retry worked. what: "The log-off of the disconnected session 3 (LAB\alice)" or
// "The shutdown of the computer".
std::string ServiceRetrySucceededText(std::string_view what, int attempt,
                                      ServiceTime sinceFirstAttempt);
std::string DisconnectedLogOffWhat(std::uint32_t sessionId, std::string_view user);
std::string NoUserActionWhat(NoUserAction action);

}  // namespace dozewarden
