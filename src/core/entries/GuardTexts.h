#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eventlog/EventLog.h"
#include "exemption/Exemption.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"

namespace dozewarden {

// The texts of the guard's entries.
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
