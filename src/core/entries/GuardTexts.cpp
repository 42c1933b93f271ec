#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entries/GuardTexts.h"
#include "session/ActionTable.h"
#include "settings/RegistryData.h"
#include "text/Text.h"

namespace dozewarden {

namespace {

// Collects the lines of the settings entry. Each line begins with CR LF, so the
// heading's own CR LF makes the empty line and the text ends without a line break.
class SettingsLines {
public:
    explicit SettingsLines(std::string heading) : text_(std::move(heading)) {}

    void Add(std::string_view name, std::string_view value, SettingSource source) {
        text_ += "\r\n";
        text_ += name;
        text_ += '=';
        text_ += value;
        text_ += " (";
        text_ += SourceName(source);
        text_ += ')';
    }
    void AddNumber(std::string_view name, std::int64_t value, SettingSource source) {
        Add(name, NumberText(value), source);
    }
    void AddText(std::string_view name, std::string_view value, SettingSource source) {
        Add(name, QuotedText(value), source);
    }
    void AddBoolean(std::string_view name, bool value, SettingSource source) {
        Add(name, value ? "true" : "false", source);
    }
    // ["a", "b"]: each entry quoted as a text, so the list reads as JSON.
    void AddList(std::string_view name, const std::vector<std::string>& values,
                 SettingSource source) {
        std::string list = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) list += ", ";
            list += QuotedText(values[i]);
        }
        list += ']';
        Add(name, list, source);
    }

    std::string Text() const { return text_; }

private:
    std::string text_;
};

constexpr std::string_view kDisplayRequiredScope =
    "IgnoreWhileDisplayRequired: presentation mode and full-screen programs of this session "
    "always hold the idle time; a program's request to keep the display on is known only for "
    "the whole machine, so it holds the idle time only while no other session has a "
    "logged-on user.";

constexpr std::string_view kSourcesList =
    ", each with its source (default, command line, registry, user policy or computer "
    "policy):\r\n";

std::string SettingsText(const Settings& settings, const SettingsSources& sources,
                         std::string heading) {
    SettingsLines lines(std::move(heading));
    lines.AddNumber("TimeoutSeconds", settings.TimeoutSeconds, sources.TimeoutSeconds);
    lines.AddNumber("WarningSeconds", settings.WarningSeconds, sources.WarningSeconds);
    lines.AddText("TimeoutAction", settings.TimeoutAction, sources.TimeoutAction);
    lines.AddText("WarningMessage", settings.WarningMessage, sources.WarningMessage);
    lines.AddText("WarningCaption", settings.WarningCaption, sources.WarningCaption);
    lines.AddBoolean("HideFromTaskList", settings.HideFromTaskList, sources.HideFromTaskList);
    lines.AddText("BodyBackColor", settings.BodyBackColor, sources.BodyBackColor);
    lines.AddText("BodyForeColor", settings.BodyForeColor, sources.BodyForeColor);
    lines.AddText("BotLineBackColor", settings.BotLineBackColor, sources.BotLineBackColor);
    lines.AddText("BotLineForeColor", settings.BotLineForeColor, sources.BotLineForeColor);
    lines.AddText("TopLineBackColor", settings.TopLineBackColor, sources.TopLineBackColor);
    lines.AddText("TopLineForeColor", settings.TopLineForeColor, sources.TopLineForeColor);
    lines.AddBoolean("IgnoreWhileDisplayRequired", settings.IgnoreWhileDisplayRequired,
                     sources.IgnoreWhileDisplayRequired);
    lines.AddBoolean("WaitForFirstInput", settings.WaitForFirstInput, sources.WaitForFirstInput);
    lines.AddBoolean("IgnoreInjectedInput", settings.IgnoreInjectedInput,
                     sources.IgnoreInjectedInput);
    lines.AddList("ExemptGroups", settings.ExemptGroups, sources.ExemptGroups);
    lines.AddList("HoldOffPrograms", settings.HoldOffPrograms, sources.HoldOffPrograms);
    lines.AddNumber("HoldOffLimitSeconds", settings.HoldOffLimitSeconds,
                    sources.HoldOffLimitSeconds);
    return lines.Text();
}

}  // namespace

std::string BuildParagraphText(std::string_view build) {
    return "\r\n\r\nBuild: Dozewarden " + std::string(build) + ".";
}

std::string StartEntryText(std::int64_t timeoutSeconds) {
    // The second sentence speaks of logging off whatever the configured action is.
    return "Dozewarden has started.\r\n\r\nUser will be logged off after " +
           NumberText(timeoutSeconds) + " seconds of idle time.";
}

std::string SettingsEntryText(const Settings& settings, const SettingsSources& sources) {
    return SettingsText(settings, sources,
                        "Dozewarden settings in effect" + std::string(kSourcesList));
}

std::string SettingsEntryText(const Settings& settings, const SettingsSources& sources,
                              std::uint32_t sessionId, SettingsOccasion occasion, int changes,
                              std::string_view languageLine) {
    std::string heading = occasion == SettingsOccasion::kPolicyChanged
                              ? "Dozewarden settings changed while running; now in effect"
                              : "Dozewarden settings in effect";
    heading += " in session " + NumberText(sessionId);
    if (occasion == SettingsOccasion::kPolicyChanged && changes > 1) {
        heading += " after " + NumberText(changes) +
                   " changes within a minute (one entry a minute at most; the last change wins)";
    }
    heading += kSourcesList;
    std::string text = SettingsText(settings, sources, std::move(heading));
    text += languageLine;
    if (settings.IgnoreWhileDisplayRequired) {
        text += "\r\n\r\n" + std::string(kDisplayRequiredScope);
    }
    return text;
}

std::string ActionEntryText(std::string_view dateTimeText, std::int32_t seconds,
                            std::string_view ending) {
    // No unit follows the number; the ending begins with its own full stop.
    std::string text = "The computer was declared idle at ";
    text += dateTimeText;
    text += ", after ";
    text += NumberText(seconds);
    text += ending;
    return text;
}

std::string ActionFailedEntryText(std::string_view actionWord, const SessionResult& result) {
    std::string text = "The action \"" + std::string(actionWord) + "\" failed: ";
    text += result.failure ? CallFailureText(*result.failure) : "no error was reported";
    text += ". It is tried again once a minute while the user stays away.";
    if (result.privilegeFailure) {
        text += " The shutdown privilege could not be enabled: " +
                CallFailureText(*result.privilegeFailure) + ".";
    }
    return text;
}

std::string ActionRetrySucceededText(std::string_view actionWord, int attempt,
                                     std::int32_t secondsAfterFirstAttempt) {
    return "The action \"" + std::string(actionWord) + "\" succeeded at attempt " +
           std::to_string(attempt) + ", " + NumberText(secondsAfterFirstAttempt) +
           " seconds after the first attempt failed.";
}

std::string FontsMissingText(const CallFailure& failure) {
    return "The warning's fonts could not be created: " + CallFailureText(failure) +
           ". The warning is shown in the system font.";
}

std::string WheelUnwatchedText(const CallFailure& failure) {
    return "The mouse wheel cannot be watched: " + CallFailureText(failure) +
           ". Keys, buttons and the cursor are still watched; a wheel turn alone may not count "
           "as activity.";
}

std::string SessionChangesUnwatchedText(const CallFailure& failure) {
    return "Unlocking or reconnecting to the session is not noticed at once: " +
           CallFailureText(failure) + ". The idle check still runs at least once a minute.";
}

std::string ServiceReportUnwrittenText(const CallFailure& failure) {
    return "The guard cannot report its idle count to the service: " + CallFailureText(failure) +
           ". A guard that follows this one counts from the session's last input, without the "
           "time a hold-off program held the count or the warning was shown.";
}

std::string GuardMutexMissingText(const CallFailure& failure) {
    return "Whether another guard runs in this session cannot be told: " + CallFailureText(failure) +
           ". This one runs all the same.";
}

std::string PolicyUnwatchedText(const CallFailure& failure) {
    return "Changes of the settings keys and policy cannot be watched: " + CallFailureText(failure) +
           ". The settings in effect stay until the next start.";
}

std::string StartupFailedText(const CallFailure& failure) {
    return "Dozewarden could not start: " + CallFailureText(failure) +
           ". The program ends; this session is not guarded.";
}

std::string CountingBeganText(std::string_view dateTimeText) {
    return "Idle time is counted from " + std::string(dateTimeText) +
           ", the first input since the start (WaitForFirstInput).";
}

std::string DisplayHoldText() {
    return "A program keeps the display on, or the shell is in presentation mode or runs a "
           "full-screen program: the idle time does not grow while it lasts "
           "(IgnoreWhileDisplayRequired).";
}

std::string InjectedInputIgnoredText() {
    return "Input that a program injected was ignored: it does not count as activity "
           "(IgnoreInjectedInput).";
}

std::string InjectedInputUnfilteredText(const CallFailure& failure) {
    return "IgnoreInjectedInput is on, but the input hooks could not be set: " +
           CallFailureText(failure) + ". All input counts as activity, injected or not.";
}

std::string HooksLostText() {
    return "The input hooks of IgnoreInjectedInput stopped getting input: the session's "
           "last-input time moved while they saw nothing (Windows removes a hook that answers "
           "too slowly). That input counted as activity, and the hooks were set again. This "
           "entry is written once per run.";
}

std::string CheckTimerFailedText(const CallFailure& failure) {
    return "The idle check's timer could not be set to its next interval: " +
           CallFailureText(failure) +
           ". The check waits for that moment by itself instead. This entry is written once "
           "per run.";
}

std::string FlashTimerFailedText(const CallFailure& failure) {
    return "The warning's flashing timer could not be set: " + CallFailureText(failure) +
           ". The warning shows without flashing; each check tries again. This entry is "
           "written once per run.";
}

std::string ForeignQuitsText(std::uint64_t count, std::uint64_t seconds) {
    return "Another program told the guard to end " + std::to_string(count) +
           (count == 1 ? " time" : " times") +
           (seconds == 0 ? std::string()
                         : " within the last " + std::to_string(seconds) +
                               (seconds == 1 ? " second" : " seconds")) +
           " (WM_QUIT posted to its windows or its thread, which the guard never posts "
           "itself). The guard ignores these messages and goes on guarding the session. While "
           "they keep coming, this entry is written at most once a minute.";
}

std::string WarningLateText(std::uint64_t seconds) {
    return "The warning was due on screen " + std::to_string(seconds) +
           " seconds ago, but the window has not shown it yet: the window's thread is held "
           "up, perhaps by another program's flood of messages. The idle count and the action "
           "do not wait for the window and come on time. This entry is written once per "
           "warning.";
}

std::string CheckWaitFailedText(const CallFailure& failure) {
    return "The idle check could not wait for its timer and events: " + CallFailureText(failure) +
           ". It checks every second instead, and sees a wake-up, an unlock or a change of "
           "the settings at the next check. This entry is written once per run.";
}

std::string WatchRearmFailedText(const CallFailure& failure) {
    return "The settings keys could not be watched again after a change: " +
           CallFailureText(failure) +
           ". The watch is tried again every few seconds; until then a change of that key "
           "may take effect only with the next change of another.";
}

std::string ExemptionLines(const ExemptionDecision& decision) {
    if (decision.group) {
        return "\r\n\r\nThis session is exempt: its user is a member of " +
               QuotedText(*decision.group) +
               " (ExemptGroups). It is never warned or acted on; the guard keeps watching, and "
               "a change of policy that ends the exemption takes effect at once.";
    }
    return {};
}

std::string ExemptionStatusText(const ExemptionDecision& decision) {
    if (!decision.group) return {};
    return "This session is exempt (ExemptGroups): its user is a member of " + *decision.group +
           ".";
}

std::string ExemptGroupsUncheckedText(const std::vector<UncheckedGroup>& unchecked) {
    std::string text = unchecked.size() == 1
                           ? std::string("A group of ExemptGroups cannot be checked")
                           : NumberText(static_cast<std::int64_t>(unchecked.size())) +
                                 " groups of ExemptGroups cannot be checked";
    text += "; their members are not exempt for them:";
    const std::size_t named = std::min(unchecked.size(), kGroupsNamedAtMost);
    for (std::size_t i = 0; i < named; ++i) {
        const UncheckedGroup& group = unchecked[i];
        text += "\r\n" + QuotedText(group.group) + " ";
        text += group.unknown ? "names no account that Windows knows"
                              : "could not be checked: " + CallFailureText(group.failure);
    }
    if (unchecked.size() > named) {
        text += "\r\n... and " + NumberText(static_cast<std::int64_t>(unchecked.size() - named)) +
                " more.";
    }
    text += "\r\nThis entry comes once for each new list; names that could not be checked "
            "are asked again every few minutes.";
    return text;
}

std::string ExemptGroupsPendingText(const std::vector<std::string>& pending,
                                    std::uint32_t waitMs) {
    std::string text = "Windows has not answered within " +
                       NumberText(static_cast<std::int64_t>((waitMs + 999) / 1000)) +
                       (waitMs > 1000 ? " seconds" : " second") + " for " +
                       NumberText(static_cast<std::int64_t>(pending.size())) +
                       (pending.size() == 1 ? " group" : " groups") +
                       " of ExemptGroups (a name may need the domain). Until it does, the "
                       "session is guarded as if its user were in none of them:";
    const std::size_t named = std::min(pending.size(), kGroupsNamedAtMost);
    for (std::size_t i = 0; i < named; ++i) text += "\r\n" + QuotedText(pending[i]);
    if (pending.size() > named) {
        text += "\r\n... and " + NumberText(static_cast<std::int64_t>(pending.size() - named)) +
                " more.";
    }
    text += "\r\nThe checks go on meanwhile; an answer that makes the session exempt is "
            "followed by a settings entry (1001) that says so.";
    return text;
}

std::string LookupThreadFailedText(const CallFailure& failure) {
    return "The thread that looks up the groups of ExemptGroups could not be started: " +
           CallFailureText(failure) +
           ". The groups are looked up within the checks instead, which a domain out of reach "
           "can hold up. This entry is written once per run.";
}

std::string HoldOffBeganText(std::string_view program, std::int64_t idleSeconds,
                             std::int64_t limitSeconds) {
    std::string text = "The program " + QuotedText(program) +
                       " of HoldOffPrograms runs in this session: the idle time stands still at " +
                       NumberText(idleSeconds) + " seconds while it runs";
    text += limitSeconds > 0
                ? ", for at most " + NumberText(limitSeconds) + " seconds in this idle period "
                  "(HoldOffLimitSeconds)."
                : ", without a limit (HoldOffLimitSeconds is 0).";
    return text;
}

std::string HoldOffEndedText(HoldOffEnd why, std::int64_t heldSeconds) {
    std::string text = "The hold of HoldOffPrograms ended after " + NumberText(heldSeconds) +
                       " seconds: ";
    switch (why) {
        case HoldOffEnd::kProgramsEnded:
            text += "no listed program runs in this session any more. The idle time goes on "
                    "from where it stood.";
            break;
        case HoldOffEnd::kUserBack:
            text += "the user is back.";
            break;
        case HoldOffEnd::kSettingsChanged:
            text += "the settings changed. The idle time goes on from where it stood.";
            break;
        case HoldOffEnd::kProcessesUnlisted:
            text += "the processes could not be listed. The idle time goes on from where it "
                    "stood.";
            break;
    }
    return text;
}

std::string HoldOffCappedText(std::int64_t limitSeconds) {
    return "The hold of HoldOffPrograms reached its limit of " + NumberText(limitSeconds) +
           " seconds in this idle period (HoldOffLimitSeconds): the idle time goes on, although "
           "a listed program still runs.";
}

std::string ProcessesUnlistedText(const CallFailure& failure) {
    return "The processes of this session could not be listed for HoldOffPrograms: " +
           CallFailureText(failure) + ". Nothing holds the idle time off while this lasts.";
}

}  // namespace dozewarden
