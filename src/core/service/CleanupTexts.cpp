#include "service/CleanupTexts.h"

#include "entries/GuardTexts.h"
#include "service/ServiceTexts.h"
#include "text/Text.h"

namespace dozewarden {

namespace {

std::string SecondsLine(std::string_view name, const PolicySeconds& value) {
    std::string line = "\r\n" + std::string(name) + "=" + NumberText(value.seconds) + " (" +
                       std::string(SourceName(value.source));
    if (value.raisedFrom != 0) line += "; stored as " + NumberText(value.raisedFrom) + ", raised";
    return line + ")";
}

std::string RaisedText(std::string_view name, const PolicySeconds& value,
                       std::string_view guarded) {
    return "The " + std::string(name) + " " + NumberText(value.raisedFrom) + " (" +
           std::string(SourceName(value.source)) + ") is below the least value of " +
           NumberText(value.seconds) + " seconds, which keeps a typo from " +
           std::string(guarded) + ". The service uses " + NumberText(value.seconds) +
           " seconds.";
}

constexpr std::string_view kDisconnectedGuarded =
    "logging off every disconnected session after a short network break";

std::string FailureText(const CallFailure& failure) {
    std::string text = failure.call + " failed with error " + NumberText(failure.error);
    if (!failure.message.empty()) text += ": " + failure.message;
    return text;
}

// "computer" / "session 3 (LAB\alice)"
std::string SessionText(std::uint32_t sessionId, std::string_view user) {
    return "session " + NumberText(sessionId) + " (" + std::string(user) + ")";
}

std::string_view ActionNoun(NoUserAction action) {
    return action == NoUserAction::kReboot ? "restart" : "shutdown";
}

}  // namespace

std::string ServiceSettingsText(const MachinePolicy& policy, ServiceSettingsOccasion occasion) {
    std::string text = occasion == ServiceSettingsOccasion::kStart
                           ? "Dozewarden service settings in effect"
                           : "Dozewarden service settings changed while running; now in effect";
    text +=
        ", each with its source (default or computer policy; a DisconnectedSeconds that the "
        "computer policy does not set comes from the policy of each disconnected session's "
        "user):\r\n";
    text += "\r\nNoUserAction=";
    text += policy.noUserActionSource == SettingSource::kDefault
                ? QuotedText(NoUserActionWord(policy.noUserAction))
                : QuotedText(policy.noUserActionWord);
    text += " (" + std::string(SourceName(policy.noUserActionSource)) + ")";
    text += SecondsLine("NoUserSeconds", policy.noUserSeconds);
    text += SecondsLine("DisconnectedSeconds", policy.disconnectedSeconds);
    return text;
}

namespace {

std::optional<std::string> NoUserActionWarning(const MachinePolicy& policy) {
    if (policy.noUserActionSource != SettingSource::kDefault &&
        policy.noUserAction == NoUserAction::kNothing && policy.noUserActionWord != "nothing") {
        return "The NoUserAction " + QuotedText(policy.noUserActionWord) +
               " (computer policy) is none of the words shutdown, reboot and nothing, which "
               "must match exactly, in lower case. The service will not shut down or restart "
               "a computer that nobody uses.";
    }
    if (policy.noUserAction != NoUserAction::kNothing && !policy.noUserSeconds.On()) {
        return "The NoUserAction \"" + std::string(NoUserActionWord(policy.noUserAction)) +
               "\" (computer policy) needs a NoUserSeconds of 1 or more, but it is " +
               NumberText(policy.noUserSeconds.seconds) + " (" +
               std::string(SourceName(policy.noUserSeconds.source)) +
               "). The service will not shut down or restart a computer that nobody uses.";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ServiceSettingsWarning(const MachinePolicy& policy) {
    std::string text;
    const auto add = [&text](const std::string& paragraph) {
        if (!text.empty()) text += "\r\n\r\n";
        text += paragraph;
    };
    if (const auto action = NoUserActionWarning(policy)) add(*action);
    if (policy.noUserSeconds.raisedFrom != 0) {
        add(RaisedText("NoUserSeconds", policy.noUserSeconds,
                       "shutting down or restarting a computer moments after its last user left"));
    }
    if (policy.disconnectedSeconds.raisedFrom != 0) {
        add(RaisedText("DisconnectedSeconds", policy.disconnectedSeconds, kDisconnectedGuarded));
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::string RaisedDisconnectedText(const PolicySeconds& limit) {
    return RaisedText("DisconnectedSeconds", limit, kDisconnectedGuarded);
}

std::string PolicyUnwatchedByServiceText(const CallFailure& failure) {
    return "The service cannot watch the computer policy key for changes: " +
           FailureText(failure) +
           ". A change of NoUserAction, NoUserSeconds or DisconnectedSeconds in the computer "
           "policy takes effect at the service's next start; a user's DisconnectedSeconds is "
           "read as always.";
}

std::string NoUserActionText(const MachinePolicy& policy, ServiceTime unusedFor) {
    std::string text = "Nobody has been logged on to this computer for " +
                       DurationText(unusedFor) + " (NoUserSeconds=" +
                       NumberText(policy.noUserSeconds.seconds) +
                       "), and no guard runs. This computer will now be ";
    text += policy.noUserAction == NoUserAction::kReboot ? "RESTARTED." : "SHUT DOWN.";
    return text;
}

std::string NoUserActionFailedText(NoUserAction action, const CallFailure& failure,
                                   ServiceTime retryAfter) {
    return "The " + std::string(ActionNoun(action)) + " of this computer failed: " +
           FailureText(failure) + ". The service tries again in " + DurationText(retryAfter) +
           " while nobody logs on.";
}

std::string DisconnectedLogOffText(std::uint32_t sessionId, std::string_view user,
                                   ServiceTime disconnectedFor, const PolicySeconds& limit) {
    return "Session " + NumberText(sessionId) + " (" + std::string(user) +
           ") has been disconnected for " +
           DurationText(disconnectedFor) + " (DisconnectedSeconds=" +
           NumberText(limit.seconds) + ", " + std::string(SourceName(limit.source)) +
           "). Its user will now be LOGGED OFF.";
}

std::string DisconnectedLogOffFailedText(std::uint32_t sessionId, std::string_view user,
                                         const CallFailure& failure, ServiceTime retryAfter) {
    return "The disconnected " + SessionText(sessionId, user) + " could not be logged off: " +
           FailureText(failure) + ". The service tries again in " + DurationText(retryAfter) +
           " while the session stays disconnected.";
}

std::string SessionStateUnknownText(std::uint32_t sessionId, std::string_view user,
                                    const CallFailure& failure, ServiceTime retryAfter) {
    return "The service could not tell whether the disconnected " + SessionText(sessionId, user) +
           " is still disconnected: " + FailureText(failure) +
           ". It is not logged off meanwhile; the service asks again in " +
           DurationText(retryAfter) + ".";
}

std::string DisconnectedLogOffWhat(std::uint32_t sessionId, std::string_view user) {
    return "The log-off of the disconnected " + SessionText(sessionId, user);
}

std::string NoUserActionWhat(NoUserAction action) {
    return "The " + std::string(ActionNoun(action)) + " of this computer";
}

std::string ServiceRetrySucceededText(std::string_view what, int attempt,
                                      ServiceTime sinceFirstAttempt) {
    return std::string(what) + " was accepted at attempt " + NumberText(attempt) + ", " +
           DurationText(sinceFirstAttempt) + " after the first attempt failed.";
}

}  // namespace dozewarden
