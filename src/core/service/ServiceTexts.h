#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/EventLog.h"
#include "service/GuardKeeper.h"

namespace dozewarden {

// The service's name with the service control manager, and the guard's file beside it.
inline constexpr std::string_view kServiceName = "Dozewarden";
inline constexpr std::string_view kGuardFileName = "dozewarden.exe";

// Where the installer writes the guards' command line (quoted path, then the options),
// under HKEY_LOCAL_MACHINE: the service's own key, which only administrators can write.
inline constexpr std::string_view kServiceParametersSubkey =
    "SYSTEM\\CurrentControlSet\\Services\\Dozewarden\\Parameters";
inline constexpr std::string_view kGuardCommandLineValue = "GuardCommandLine";

// Its entries are kEventServiceStarted to kEventServiceFailed (eventlog/EventLog.h).

// The text after the program's own name in a Windows command line, leading blanks
// dropped: the name ends at its closing quote when it begins with one, otherwise at
// the first blank or tab (as Windows splits the first argument).
std::string_view ArgumentsAfterProgram(std::string_view commandLine);

// As above, but a command line that begins with programPath itself, unquoted and followed
// by a blank or nothing, loses all of it, blanks in the path included: some installers
// write a service's image path without quotes. The path compares without regard to
// ASCII case.
std::string_view ArgumentsAfterProgram(std::string_view commandLine, std::string_view programPath);

// The guard's command line: its path in quotes, then the options as they are.
std::string GuardCommandLine(std::string_view guardPath, std::string_view options);

// "DOMAIN\user", or the user alone without a domain, or "(no user)" for neither.
std::string QualifiedUserName(std::string_view domain, std::string_view user);

// Duration text for entries: "12 seconds", "1 second", "3 minutes 5 seconds".
std::string DurationText(ServiceTime milliseconds);

std::string ServiceStartedText(std::string_view guardCommandLine);
std::string ServiceStoppingText(std::size_t guardsEnded);

// A guard started in a session that had none (a logon, or found at the service's start).
std::string GuardStartedText(std::uint32_t sessionId, std::string_view user,
                             std::uint32_t processId);

// A guard started again after the session's guard ended. forgedNothing: the exit code
// claimed the action "nothing", which policy rules out.
std::string GuardRestartedText(std::uint32_t sessionId, std::string_view user,
                               std::uint32_t exitCode, ServiceTime ranFor,
                               std::uint32_t processId, bool forgedNothing = false);

std::string GuardNotRestartedText(std::uint32_t sessionId, std::string_view user,
                                  ServiceTime ranFor);

std::string GuardSlowedDownText(std::uint32_t sessionId, std::string_view user,
                                const KeeperTimings& timings);

std::string OtherGuardText(std::uint32_t sessionId, std::string_view user,
                           ServiceTime retryAfter);

// step names the call that failed, e.g. "CreateProcessAsUserW"; errorText is the
// system's message for the code (may be empty).
std::string GuardStartFailedText(std::uint32_t sessionId, std::string_view user,
                                 std::string_view step, std::uint32_t errorCode,
                                 std::string_view errorText);

std::string ServiceFailedText(std::string_view step, std::uint32_t errorCode,
                              std::string_view errorText);

}  // namespace dozewarden
