#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace dozewarden {

inline constexpr std::int32_t kEventStarted = 1000;
inline constexpr std::int32_t kEventSettings = 1001;
inline constexpr std::int32_t kEventSettingsWarning = 1002;
inline constexpr std::int32_t kEventWatchWeakened = 1003;
inline constexpr std::int32_t kEventStartupFailed = 1004;
// Guards of the running program: the input hooks were removed, a timer or the settings
// watch could not be set again.
inline constexpr std::int32_t kEventHooksLost = 1005;
inline constexpr std::int32_t kEventTimerFailed = 1006;
inline constexpr std::int32_t kEventWatchRearmFailed = 1007;
// The guard's own thread of checks against other programs: quits it did not ask for, a
// warning its window did not show in time, a wait of the checks that failed.
inline constexpr std::int32_t kEventForeignQuits = 1008;
inline constexpr std::int32_t kEventWarningLate = 1009;
inline constexpr std::int32_t kEventCheckWaitFailed = 1010;
inline constexpr std::int32_t kEventLoggedOff = 1020;
inline constexpr std::int32_t kEventLocked = 1021;
inline constexpr std::int32_t kEventRebooted = 1022;
inline constexpr std::int32_t kEventShutDown = 1023;
inline constexpr std::int32_t kEventDisconnected = 1024;
inline constexpr std::int32_t kEventActionFailed = 1030;
inline constexpr std::int32_t kEventActionRetrySucceeded = 1031;
// Before a reboot or shutdown while another user works: this session is logged off instead.
inline constexpr std::int32_t kEventLoggedOffInstead = 1040;
// The service (src/core/service): its start and stop, and the guards it keeps.
inline constexpr std::int32_t kEventServiceStarted = 1041;
inline constexpr std::int32_t kEventServiceStopping = 1042;
inline constexpr std::int32_t kEventGuardStarted = 1043;
inline constexpr std::int32_t kEventGuardRestarted = 1044;
inline constexpr std::int32_t kEventGuardNotRestarted = 1045;
// The ends of a session's guard in an hour that had no entry of their own.
inline constexpr std::int32_t kEventGuardEndsSummary = 1046;
// 1047 (another guard held the session's one-guard name) is no longer written: the
// service's own guards do not yield to that name.
inline constexpr std::int32_t kEventGuardStartFailed = 1048;
inline constexpr std::int32_t kEventServiceFailed = 1049;
// The guards could not be started above their users' programs and run at their level.
inline constexpr std::int32_t kEventGuardIntegrityKept = 1012;
// The guards started with the service's environment: the user's could not be made.
inline constexpr std::int32_t kEventGuardEnvironmentKept = 1013;
// The service could not tell the service control manager its state.
inline constexpr std::int32_t kEventServiceStatusUnset = 1014;
// A guard runs again after a stretch without one that an entry began.
inline constexpr std::int32_t kEventGuardBack = 1050;
// A guard that gave no sign of life was ended and replaced.
inline constexpr std::int32_t kEventGuardReplaced = 1051;
// The user logged off while the session had no guard.
inline constexpr std::int32_t kEventLoggedOffUnguarded = 1052;
// The service could not set part of its own configuration (privileges, service SID,
// recovery actions, recovery on every failure) and runs on without it.
inline constexpr std::int32_t kEventServiceConfigWeakened = 1053;
// The sessions could not be listed: only the console's and those a notification names
// have guards until a later list works.
inline constexpr std::int32_t kEventSessionsUnlisted = 1054;
// A session's guard ended more than a few times within a minute.
inline constexpr std::int32_t kEventGuardEndsAlarm = 1055;
// The guards of a session kept ending after its limit: the service ran the action itself.
inline constexpr std::int32_t kEventServiceStoodIn = 1056;
// A guard that gave no sign of life could not be ended; it is tried again.
inline constexpr std::int32_t kEventGuardEndFailed = 1057;
// A guard the service was letting go of could not be ended: one whose end could not be
// watched (tried again), or one still running when the service stopped.
inline constexpr std::int32_t kEventGuardUnended = 1016;
// The state of a disconnected session could not be asked for: kept, asked again.
inline constexpr std::int32_t kEventSessionStateUnknown = 1058;
// The switches of the count (WaitForFirstInput, IgnoreWhileDisplayRequired, IgnoreInjectedInput).
inline constexpr std::int32_t kEventCountingBegan = 1060;
inline constexpr std::int32_t kEventDisplayHold = 1061;
inline constexpr std::int32_t kEventInjectedInputIgnored = 1062;
// HoldOffPrograms: a hold begins, ends, reaches its cap; the processes cannot be listed.
inline constexpr std::int32_t kEventHoldOffBegan = 1063;
inline constexpr std::int32_t kEventHoldOffEnded = 1064;
inline constexpr std::int32_t kEventHoldOffCapped = 1065;
inline constexpr std::int32_t kEventProcessesUnlisted = 1066;
// ExemptGroups: the listed groups that cannot be checked, one entry per list.
inline constexpr std::int32_t kEventExemptGroupUnchecked = 1067;
// A policy-only value (ExemptGroups, HoldOffPrograms, HoldOffLimitSeconds) that is there
// but cannot be used as it stands: too long, of another type, out of range.
inline constexpr std::int32_t kEventPolicyValueUnusable = 1068;
// ExemptGroups: names Windows had not answered for when the guard stopped waiting.
inline constexpr std::int32_t kEventExemptGroupsPending = 1069;

// The service's own settings, the machine nobody uses and the sessions left disconnected.
inline constexpr std::int32_t kEventServiceSettings = 1070;
inline constexpr std::int32_t kEventServiceSettingsWarning = 1071;
inline constexpr std::int32_t kEventNoUserAction = 1072;
inline constexpr std::int32_t kEventNoUserActionFailed = 1073;
inline constexpr std::int32_t kEventDisconnectedLogOff = 1074;
inline constexpr std::int32_t kEventDisconnectedLogOffFailed = 1075;
inline constexpr std::int32_t kEventServiceRetrySucceeded = 1076;
// Windows refused the action the service ran in place of a session's guards.
inline constexpr std::int32_t kEventStandInFailed = 1077;
// `dozewarden-service.exe check`: every check passed, or one failed (Warning).
inline constexpr std::int32_t kEventCheckPassed = 1080;
inline constexpr std::int32_t kEventCheckFailed = 1081;
// The service cannot answer `dozewarden-service.exe status` (Warning).
inline constexpr std::int32_t kEventStatusUnserved = 1082;

// Every id the program writes; each has a message in the exe's message table.
// The count follows the list.
inline constexpr std::array kEventIds = {
    kEventStarted,      kEventSettings,  kEventSettingsWarning, kEventWatchWeakened,
    kEventStartupFailed, kEventHooksLost, kEventTimerFailed, kEventWatchRearmFailed,
    kEventForeignQuits, kEventWarningLate, kEventCheckWaitFailed, kEventGuardIntegrityKept,
    kEventGuardEnvironmentKept, kEventServiceStatusUnset,
    kEventGuardUnended,
    kEventLoggedOff, kEventLocked,          kEventRebooted,
    kEventShutDown,     kEventDisconnected, kEventActionFailed, kEventActionRetrySucceeded,
    kEventLoggedOffInstead, kEventServiceStarted, kEventServiceStopping, kEventGuardStarted,
    kEventGuardRestarted, kEventGuardNotRestarted, kEventGuardEndsSummary,
    kEventGuardStartFailed, kEventServiceFailed, kEventGuardBack, kEventGuardReplaced,
    kEventLoggedOffUnguarded, kEventServiceConfigWeakened, kEventSessionsUnlisted,
    kEventGuardEndFailed, kEventSessionStateUnknown, kEventCountingBegan, kEventDisplayHold,
    kEventInjectedInputIgnored, kEventHoldOffBegan, kEventHoldOffEnded, kEventHoldOffCapped,
    kEventProcessesUnlisted, kEventExemptGroupUnchecked, kEventPolicyValueUnusable,
    kEventExemptGroupsPending, kEventServiceSettings, kEventServiceSettingsWarning,
    kEventNoUserAction, kEventNoUserActionFailed, kEventDisconnectedLogOff,
    kEventDisconnectedLogOffFailed, kEventServiceRetrySucceeded,
    kEventGuardEndsAlarm, kEventServiceStoodIn, kEventStandInFailed,
    kEventCheckPassed, kEventCheckFailed, kEventStatusUnserved,
};

inline constexpr std::int32_t kEntryError = 1;
inline constexpr std::int32_t kEntryWarning = 2;
inline constexpr std::int32_t kEntryInformation = 4;

// Writes entries under the program's event source.
class EventLog {
public:
    virtual ~EventLog() = default;
    // True when the entry was written.
    virtual bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                                    std::int32_t eventId) = 0;
};

// Keeps 1 (error), 2 (warning) and 4 (information); anything else becomes 0 (success).
std::int32_t NormaliseEntryType(std::int32_t entryType);

// The text in double quotes, escaped as a JSON string, as the settings entries show texts.
std::string QuotedText(std::string_view text);

}  // namespace dozewarden
