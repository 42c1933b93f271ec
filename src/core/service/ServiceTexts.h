#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entries/GuardTexts.h"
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

// The image path a service should have when Windows has imagePath for it and its own file
// is programPath: imagePath with programPath in quotes, when it begins with programPath
// unquoted and the path has a blank (Windows would try "C:\Program.exe" first); empty
// when it needs no change, or when it does not begin with programPath (left alone).
std::optional<std::string> QuotedImagePath(std::string_view imagePath,
                                           std::string_view programPath);

// The guard's command line: its path in quotes, then the options as they are.
std::string GuardCommandLine(std::string_view guardPath, std::string_view options);

// "DOMAIN\user", or the user alone without a domain, or "(no user)" for neither.
std::string QualifiedUserName(std::string_view domain, std::string_view user);

// Duration text for entries: "12 seconds", "1 second", "3 minutes 5 seconds".
std::string DurationText(ServiceTime milliseconds);

std::string ServiceStartedText(std::string_view guardCommandLine, std::string_view build);
std::string ServiceStoppingText(std::size_t guardsEnded);

// The entries' texts; ServiceEntryFor (service/ServiceEntries.h) picks one per note.

// "exit code 1" or, for a code of the program's own or a status, "exit code 0x2000D001".
std::string ExitCodeText(std::uint32_t exitCode);

// A guard started in a session that had none (a logon, or found at the service's start).
std::string GuardStartedText(std::uint32_t sessionId, std::string_view user,
                             std::uint32_t processId);

// A guard started again after the session's guard ended as end says.
std::string GuardRestartedText(std::uint32_t sessionId, std::string_view user,
                               const GuardEnd& end, std::uint32_t processId);

// As above, for a guard that gave no sign of life for silentFor or more and was ended; one
// whose check near the warning or the action did not come (end.missedCheck) within grace.
std::string GuardReplacedText(std::uint32_t sessionId, std::string_view user, const GuardEnd& end,
                              ServiceTime silentFor, std::uint32_t processId,
                              ServiceTime grace = 0);

// A guard that gave no sign of life for silentFor or more could not be ended: step failed
// with errorCode (errorText, the system's message); tried again every retry.
std::string GuardEndFailedText(std::uint32_t sessionId, std::string_view user,
                               ServiceTime silentFor, std::string_view step,
                               std::uint32_t errorCode, std::string_view errorText,
                               ServiceTime retry);

// A guard started in the session (process processId) whose end could not be watched
// (unwatched) could not be ended either (endFailure): it is tried again every retry.
std::string GuardUnwatchedUnendedText(std::uint32_t sessionId, std::string_view user,
                                      std::uint32_t processId, const CallFailure& unwatched,
                                      const CallFailure& endFailure, ServiceTime retry);

// The service is stopping and could not end the session's guard (process processId).
std::string GuardLeftRunningText(std::uint32_t sessionId, std::string_view user,
                                 std::uint32_t processId, const CallFailure& failure);

std::string GuardNotRestartedText(std::uint32_t sessionId, std::string_view user,
                                  ServiceTime ranFor);

// ends more ends in period, with how often each exit code came.
std::string GuardEndsSummaryText(std::uint32_t sessionId, std::string_view user, int ends,
                                 const std::map<std::uint32_t, int>& codes, ServiceTime period);

// ends ends within period, with how often each exit code came: something is ending the guard.
std::string GuardEndsAlarmText(std::uint32_t sessionId, std::string_view user, int ends,
                               const std::map<std::uint32_t, int>& codes, ServiceTime period);

// The service ran the action (its word) as call (its Win32 name) itself, after ends ends
// of the session's guards since the idle time reached its limit. reason: why a reboot or
// shutdown became a log-off, when it did.
std::string ServiceStoodInText(std::uint32_t sessionId, std::string_view user,
                               std::string_view action, std::string_view call, int ends,
                               std::string_view reason);
std::string StandInFailedText(std::uint32_t sessionId, std::string_view user,
                              std::string_view action, std::string_view call,
                              std::uint32_t errorCode, std::string_view errorText,
                              ServiceTime retry);

std::string GuardBackText(std::uint32_t sessionId, std::string_view user, std::uint32_t processId,
                          ServiceTime unguardedFor);

std::string LoggedOffUnguardedText(std::uint32_t sessionId, std::string_view user,
                                   ServiceTime unguardedFor);

// Part of its own configuration that the service could not set.
struct ConfigShortfall {
    std::string what;  // e.g. "the privileges it needs"
    std::uint32_t error = 0;
    std::string errorText;
};
// One entry for all of them.
std::string ServiceConfigWeakenedText(const std::vector<ConfigShortfall>& shortfalls);

// step names the call that failed, e.g. "CreateProcessAsUserW"; errorText is the
// system's message for the code (may be empty).
// end: the guard's end that led to the start, when one did.
std::string GuardStartFailedText(std::uint32_t sessionId, std::string_view user,
                                 const std::optional<GuardEnd>& end, std::string_view step,
                                 std::uint32_t errorCode, std::string_view errorText);

// The sessions could not be listed (step failed with errorCode): guarded are the sessions
// named (the console's) and those a notification names; the list is tried again after
// firstRetry, then laterRetries apart.
std::string SessionsUnlistedText(std::string_view step, std::uint32_t errorCode,
                                 std::string_view errorText,
                                 const std::vector<std::uint32_t>& guarded,
                                 ServiceTime firstRetry, ServiceTime laterRetries);

// 1014: the service control manager was not told the service's state ("starting",
// "running", "stopping", "stopped"), once per run.
std::string ServiceStatusUnsetText(std::string_view state, std::uint32_t errorCode,
                                  std::string_view errorText);
std::string ServiceFailedText(std::string_view step, std::uint32_t errorCode,
                              std::string_view errorText);

}  // namespace dozewarden
