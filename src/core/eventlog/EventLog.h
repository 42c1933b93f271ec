#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/Exemption.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"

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

// Text of the entry written at start.
std::string StartEntryText(std::int64_t timeoutSeconds);

// The last paragraph of every settings entry, naming the build that wrote it:
// "\r\n\r\nBuild: Dozewarden 1.1.225 (commit 5f7b354abc)." for the build text
// "1.1.225 (commit 5f7b354abc)".
std::string BuildParagraphText(std::string_view build);

// Text of the entry written right after the start entry: a heading line, an empty
// line, then one line per setting, "Name=value (source)", lines ending in CR LF.
// Numbers and true/false stand as they are; texts and colours (as held, decimal or
// "&H" + BBGGRR) stand in double quotes with JSON escapes, so blanks, quotes and
// control characters stay visible and the source is always the last "(...)".
std::string SettingsEntryText(const Settings& settings, const SettingsSources& sources);

// Why a settings entry is written.
enum class SettingsOccasion {
    kStart,          // at start, right after the start entry
    kPolicyChanged,  // the stored values or policy changed while the program runs
};

// As above, with a heading that names the Windows session the settings guard and the
// occasion of the entry; a change entry that stands for several changes says how many.
// With IgnoreWhileDisplayRequired on, a last paragraph says what holds the count.
// languageLine, when given, follows the settings' lines (see LanguageLineText).
std::string SettingsEntryText(const Settings& settings, const SettingsSources& sources,
                              std::uint32_t sessionId,
                              SettingsOccasion occasion = SettingsOccasion::kStart,
                              int changes = 1, std::string_view languageLine = {});

// Text of the entry written before a timeout action; the ending names the action.
std::string ActionEntryText(std::string_view dateTimeText, std::int32_t seconds,
                            std::string_view ending);

// Warning after the settings entry when the action word names no action, so that
// the idle limit would pass without effect; empty when it names one.
std::optional<std::string> UnknownActionWarning(const Settings& settings,
                                                const SettingsSources& sources);

// Warning after the settings entry when a settings key exists but cannot be read.
std::string UnreadableKeyText(std::string_view keyPath, const CallFailure& failure);

// Warnings when part of the watch could not be set up and the program goes on.
std::string FontsMissingText(const CallFailure& failure);
std::string WheelUnwatchedText(const CallFailure& failure);
std::string SessionChangesUnwatchedText(const CallFailure& failure);
// The report to the service cannot be written: a next guard starts the idle period afresh.
std::string ServiceReportUnwrittenText(const CallFailure& failure);
std::string GuardMutexMissingText(const CallFailure& failure);
std::string PolicyUnwatchedText(const CallFailure& failure);

// Error entry when start-up cannot go on.
std::string StartupFailedText(const CallFailure& failure);

// A failed action is tried again after this many further idle seconds.
inline constexpr std::int32_t kActionRetrySeconds = 60;

// Error entry after a lock or session end that Windows refused.
std::string ActionFailedEntryText(std::string_view actionWord, const SessionResult& result);

// Entry when a retry of a failed action succeeds.
std::string ActionRetrySucceededText(std::string_view actionWord, int attempt,
                                     std::int32_t secondsAfterFirstAttempt);

// WaitForFirstInput: the entry at the first input after start.
std::string CountingBeganText(std::string_view dateTimeText);
// IgnoreWhileDisplayRequired: the idle time stands still (once per idle period).
std::string DisplayHoldText();
// IgnoreInjectedInput: injected input was ignored (once per idle period).
std::string InjectedInputIgnoredText();
// IgnoreInjectedInput without its hooks: all input counts.
std::string InjectedInputUnfilteredText(const CallFailure& failure);
// IgnoreInjectedInput: the session's input moved while the hooks saw nothing.
std::string HooksLostText();
// A timer could not be set: which one, and what the program does instead.
std::string CheckTimerFailedText(const CallFailure& failure);
std::string FlashTimerFailedText(const CallFailure& failure);
// Quits the guard did not ask for: how many came within the last seconds.
std::string ForeignQuitsText(std::uint64_t count, std::uint64_t seconds);
// The warning asked for was not on screen seconds later.
std::string WarningLateText(std::uint64_t seconds);
// The checks could not wait for their timer and events.
std::string CheckWaitFailedText(const CallFailure& failure);
// The settings watch could not be set again after a change.
std::string WatchRearmFailedText(const CallFailure& failure);

// ExemptGroups: the lines the settings entry ends with when the session is exempt ("" when
// it is not).
std::string ExemptionLines(const ExemptionDecision& decision);
// The status line of an exempt session's (hidden) window.
std::string ExemptionStatusText(const ExemptionDecision& decision);
// The one warning for every listed group that cannot be checked: the first
// kGroupsNamedAtMost of them by name, then how many more.
inline constexpr std::size_t kGroupsNamedAtMost = 20;
std::string ExemptGroupsUncheckedText(const std::vector<UncheckedGroup>& unchecked);
// The names not answered within waitMs of a new list: the session is guarded meanwhile.
std::string ExemptGroupsPendingText(const std::vector<std::string>& pending,
                                    std::uint32_t waitMs);

// The lookups of ExemptGroups have no thread of their own and run within the checks.
std::string LookupThreadFailedText(const CallFailure& failure);

// A policy-only value that is there but cannot be used, and what the program does instead.
std::string PolicyValueFaultText(std::string_view keyPath, const PolicyValueFault& fault);

// HoldOffPrograms: why a hold ended.
enum class HoldOffEnd { kProgramsEnded, kUserBack, kSettingsChanged, kProcessesUnlisted };
// A hold begins (once per idle period), ends, or reaches HoldOffLimitSeconds.
std::string HoldOffBeganText(std::string_view program, std::int64_t idleSeconds,
                             std::int64_t limitSeconds);
std::string HoldOffEndedText(HoldOffEnd why, std::int64_t heldSeconds);
std::string HoldOffCappedText(std::int64_t limitSeconds);
// The session's processes cannot be listed: nothing holds.
std::string ProcessesUnlistedText(const CallFailure& failure);

}  // namespace dozewarden
