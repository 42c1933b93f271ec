#include "service/ServiceTexts.h"

#include <algorithm>

#include "text/Text.h"

namespace dozewarden {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
    return NumberText(count) + " " + std::string(count == 1 ? one : many);
}

// "session 2 (LAB\alice)"
std::string SessionOf(std::uint32_t sessionId, std::string_view user) {
    return "session " + NumberText(sessionId) + " (" + std::string(user) + ")";
}

std::string HexText(std::uint32_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFU];
    return text;
}

std::string CodeText(std::uint32_t code) {
    return code < 0x10000U ? NumberText(code) : HexText(code);
}

// "ended after 5 minutes with exit code 1"
std::string EndedText(const GuardEnd& end) {
    return "ended after " + DurationText(end.ranFor) + " with " + ExitCodeText(end.exitCode);
}

std::string ErrorWithText(std::uint32_t errorCode, std::string_view errorText) {
    std::string text = "error " + NumberText(errorCode);
    // The system's messages end in a period; the entry's sentence goes on.
    while (!errorText.empty() && (errorText.back() == '.' || errorText.back() == ' ')) {
        errorText.remove_suffix(1);
    }
    if (!errorText.empty()) {
        text += ": ";
        text += errorText;
    }
    return text;
}

}  // namespace

std::string ExitCodeText(std::uint32_t exitCode) { return "exit code " + CodeText(exitCode); }

std::string_view ArgumentsAfterProgram(std::string_view commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine.front() == '"') {
        const std::size_t close = commandLine.find('"', 1);
        at = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && !IsBlank(commandLine[at])) ++at;
    }
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
    return commandLine.substr(at);
}

std::string_view ArgumentsAfterProgram(std::string_view commandLine,
                                       std::string_view programPath) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const bool startsWithPath =
        !programPath.empty() && commandLine.size() >= programPath.size() &&
        std::equal(programPath.begin(), programPath.end(), commandLine.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); }) &&
        (commandLine.size() == programPath.size() || IsBlank(commandLine[programPath.size()]));
    if (!startsWithPath) return ArgumentsAfterProgram(commandLine);
    std::size_t at = programPath.size();
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
    return commandLine.substr(at);
}

std::optional<std::string> QuotedImagePath(std::string_view imagePath,
                                           std::string_view programPath) {
    if (programPath.find_first_of(" \t") == std::string_view::npos) return std::nullopt;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The program's own path, unquoted (a quoted one begins with the quote), then a blank
    // or nothing.
    const bool startsWithPath =
        imagePath.size() >= programPath.size() &&
        std::equal(programPath.begin(), programPath.end(), imagePath.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); }) &&
        (imagePath.size() == programPath.size() || IsBlank(imagePath[programPath.size()]));
    if (!startsWithPath) return std::nullopt;
    std::string quoted;
    quoted.reserve(imagePath.size() + 2);
    quoted += '"';
    quoted += imagePath.substr(0, programPath.size());
    quoted += '"';
    quoted += imagePath.substr(programPath.size());
    return quoted;
}

std::string GuardCommandLine(std::string_view guardPath, std::string_view options) {
    std::string line = "\"";
    line += guardPath;
    line += '"';
    if (!options.empty()) {
        line += ' ';
        line += options;
    }
    return line;
}

std::string QualifiedUserName(std::string_view domain, std::string_view user) {
    if (user.empty()) return "(no user)";
    if (domain.empty()) return std::string(user);
    return std::string(domain) + "\\" + std::string(user);
}

std::string DurationText(ServiceTime milliseconds) {
    const std::int64_t seconds = milliseconds < 0 ? 0 : milliseconds / 1000;
    if (seconds < 60) return Counted(seconds, "second", "seconds");
    std::string text = Counted(seconds / 60, "minute", "minutes");
    if (seconds % 60 != 0) {
        text += ' ';
        text += Counted(seconds % 60, "second", "seconds");
    }
    return text;
}

std::string ServiceStartedText(std::string_view guardCommandLine, std::string_view build) {
    return "The Dozewarden service " + std::string(build) +
           " has started. It keeps a guard running in every session "
           "with a logged-on user, with the command line " +
           std::string(guardCommandLine) + ".";
}

std::string ServiceStoppingText(std::size_t guardsEnded) {
    return "The Dozewarden service is stopping. It ended the guards it kept, in " +
           Counted(static_cast<std::int64_t>(guardsEnded), "session", "sessions") +
           "; no guard is restarted until the service runs again.";
}

std::string GuardStartedText(std::uint32_t sessionId, std::string_view user,
                             std::uint32_t processId) {
    return "A guard was started in " + SessionOf(sessionId, user) + ", process " +
           NumberText(processId) + ".";
}

std::string GuardRestartedText(std::uint32_t sessionId, std::string_view user,
                               const GuardEnd& end, std::uint32_t processId) {
    std::string text = "The guard in " + SessionOf(sessionId, user) + " " + EndedText(end);
    text += end.forgedNothing
                ? ", the code of the action \"nothing\", but policy sets another action: it "
                  "was ended from outside with that code."
                : ", without the action \"nothing\".";
    text += " A new guard was started, process " + NumberText(processId) +
            "; it counts the idle time from the session's last input.";
    return text;
}

std::string GuardReplacedText(std::uint32_t sessionId, std::string_view user, const GuardEnd& end,
                              ServiceTime silentFor, std::uint32_t processId, ServiceTime grace) {
    const std::string silence =
        end.missedCheck ? "missed the check it announced near the warning or the action by " +
                              DurationText(grace) + " or more"
                        : "gave no sign of life for " + DurationText(silentFor) + " or more";
    return "The guard in " + SessionOf(sessionId, user) + " " + silence +
           " (it is stopped, hung or waiting on a dialog), so the "
           "service ended it after " + DurationText(end.ranFor) +
           ". A new guard was started, process " + NumberText(processId) +
           "; it counts the idle time from the session's last input.";
}

std::string GuardEndFailedText(std::uint32_t sessionId, std::string_view user,
                               ServiceTime silentFor, std::string_view step,
                               std::uint32_t errorCode, std::string_view errorText,
                               ServiceTime retry) {
    return "The guard in " + SessionOf(sessionId, user) + " gave no sign of life for " +
           DurationText(silentFor) + " or more, and the service could not end it: " +
           std::string(step) + " failed with " + ErrorWithText(errorCode, errorText) +
           ". The session is not guarded while that guard hangs. The service tries again every " +
           DurationText(retry) + " and starts a new guard once the old one has ended.";
}

std::string GuardUnwatchedUnendedText(std::uint32_t sessionId, std::string_view user,
                                      std::uint32_t processId, const CallFailure& unwatched,
                                      const CallFailure& endFailure, ServiceTime retry) {
    return "The service started a guard in " + SessionOf(sessionId, user) + ", process " +
           NumberText(processId) + ", but could not watch for its end (" + unwatched.call +
           " failed with " + ErrorWithText(unwatched.error, unwatched.message) +
           "), and could not end it: " + endFailure.call + " failed with " +
           ErrorWithText(endFailure.error, endFailure.message) +
           ". That guard may go on running beside the one that replaces it. The service tries "
           "to end it again every " +
           DurationText(retry) + ".";
}

std::string GuardLeftRunningText(std::uint32_t sessionId, std::string_view user,
                                 std::uint32_t processId, const CallFailure& failure) {
    return "The Dozewarden service is stopping and could not end the guard in " +
           SessionOf(sessionId, user) + ", process " + NumberText(processId) + ": " +
           failure.call + " failed with " + ErrorWithText(failure.error, failure.message) +
           ". That guard goes on running until it ends by itself or the session ends.";
}

std::string GuardNotRestartedText(std::uint32_t sessionId, std::string_view user,
                                  ServiceTime ranFor) {
    return "The guard in " + SessionOf(sessionId, user) + " ran the action \"nothing\" after " +
           DurationText(ranFor) +
           " and ended. It is not started again until a user logs on to the session.";
}

std::string GuardEndsSummaryText(std::uint32_t sessionId, std::string_view user, int ends,
                                 const std::map<std::uint32_t, int>& codes, ServiceTime period) {
    std::string text = "The guard in " + SessionOf(sessionId, user) + " ended " +
                       Counted(ends, "more time", "more times") + " in the last " +
                       DurationText(period) + ", with ";
    bool first = true;
    for (const auto& [code, count] : codes) {
        if (!first) text += ", ";
        first = false;
        text += ExitCodeText(code) + " " + Counted(count, "time", "times");
    }
    text += ". Each time a new guard was started after a second; those ends have no entry "
            "of their own.";
    return text;
}

namespace {

std::string CodesText(const std::map<std::uint32_t, int>& codes) {
    std::string text;
    for (const auto& [code, count] : codes) {
        if (!text.empty()) text += ", ";
        text += ExitCodeText(code) + " " + Counted(count, "time", "times");
    }
    return text;
}

// What the service did, in the entry's words.
std::string StoodInDeed(std::string_view call) {
    if (call == "WTSDisconnectSession") return "disconnected the session";
    if (call == "WTSLogoffSession") return "logged the session off";
    return "asked Windows to end the computer's session";
}

}  // namespace

std::string GuardEndsAlarmText(std::uint32_t sessionId, std::string_view user, int ends,
                               const std::map<std::uint32_t, int>& codes, ServiceTime period) {
    return "The guard in " + SessionOf(sessionId, user) + " ended " +
           Counted(ends, "time", "times") + " within " + DurationText(period) + ", with " +
           CodesText(codes) +
           ". A program in the session may be ending it on purpose. The service starts a new "
           "guard after each end, carries the idle time over to it, and runs the action "
           "itself if the guards keep ending once it is due. Another entry follows for each "
           "further " + DurationText(period) + " in which this goes on.";
}

std::string ServiceStoodInText(std::uint32_t sessionId, std::string_view user,
                               std::string_view action, std::string_view call, int ends,
                               std::string_view reason) {
    std::string text = "The guards in " + SessionOf(sessionId, user) + " ended " +
                       Counted(ends, "time", "times") +
                       " after the idle time reached its limit, before any of them could run "
                       "the action \"" + std::string(action) + "\". The service " +
                       StoodInDeed(call) + " itself (" + std::string(call) + ")";
    if (action == "lock") text += "; a service cannot lock a session, so it disconnected it";
    if (!reason.empty()) text += "; " + std::string(reason);
    return text + ".";
}

std::string StandInFailedText(std::uint32_t sessionId, std::string_view user,
                              std::string_view action, std::string_view call,
                              std::uint32_t errorCode, std::string_view errorText,
                              ServiceTime retry) {
    return "The guards in " + SessionOf(sessionId, user) + " keep ending after the idle time "
           "reached its limit, and the service could not run the action \"" +
           std::string(action) + "\" itself: " + std::string(call) + " failed with " +
           ErrorWithText(errorCode, errorText) + ". It tries again in " + DurationText(retry) +
           " while the guards go on ending.";
}

std::string GuardBackText(std::uint32_t sessionId, std::string_view user, std::uint32_t processId,
                          ServiceTime unguardedFor) {
    return "A guard runs again in " + SessionOf(sessionId, user) + ", process " +
           NumberText(processId) + ", after " + DurationText(unguardedFor) + " without one.";
}

std::string LoggedOffUnguardedText(std::uint32_t sessionId, std::string_view user,
                                   ServiceTime unguardedFor) {
    return "The user of " + SessionOf(sessionId, user) + " logged off after " +
           DurationText(unguardedFor) + " without a guard in the session.";
}

std::string GuardStartFailedText(std::uint32_t sessionId, std::string_view user,
                                 const std::optional<GuardEnd>& end, std::string_view step,
                                 std::uint32_t errorCode, std::string_view errorText) {
    std::string text;
    if (end) {
        text = "The guard in " + SessionOf(sessionId, user) + " " + EndedText(*end) +
               (end->silent ? ", ended by the service for giving no sign of life" : "") +
               ", and a new one could not be started: ";
    } else {
        text = "A guard could not be started in " + SessionOf(sessionId, user) + ": ";
    }
    return text + std::string(step) + " failed with " + ErrorWithText(errorCode, errorText) +
           ". The session has no guard until a start succeeds; the service keeps trying.";
}

std::string ServiceConfigWeakenedText(const std::vector<ConfigShortfall>& shortfalls) {
    std::string text = "The Dozewarden service could not set, in its own configuration, ";
    for (std::size_t i = 0; i < shortfalls.size(); ++i) {
        if (i > 0) text += i + 1 == shortfalls.size() ? " and " : ", ";
        text += shortfalls[i].what + " (" +
                ErrorWithText(shortfalls[i].error, shortfalls[i].errorText) + ")";
    }
    return text + ". It runs on without.";
}

std::string SessionsUnlistedText(std::string_view step, std::uint32_t errorCode,
                                 std::string_view errorText,
                                 const std::vector<std::uint32_t>& guarded,
                                 ServiceTime firstRetry, ServiceTime laterRetries) {
    std::string text = "The Dozewarden service could not list the sessions: " + std::string(step) +
                       " failed with " + ErrorWithText(errorCode, errorText) +
                       ". Until it can, a guard runs ";
    if (!guarded.empty()) {
        text += guarded.size() == 1 ? "in session " : "in sessions ";
        for (std::size_t i = 0; i < guarded.size(); ++i) {
            if (i > 0) text += i + 1 == guarded.size() ? " and " : ", ";
            text += NumberText(guarded[i]);
        }
        text += " and ";
    }
    return text + "in a session whose user logs on, connects or unlocks it; others have none. " +
           "It lists them again in " + DurationText(firstRetry) + ", then " +
           DurationText(laterRetries) + " apart, until a list works.";
}

std::string ServiceStatusUnsetText(std::string_view state, std::uint32_t errorCode,
                                  std::string_view errorText) {
    return "The Dozewarden service could not tell Windows that it is " + std::string(state) +
           ": SetServiceStatus failed with " + ErrorWithText(errorCode, errorText) +
           ". It guards every session as before, but the Services console may show a wrong "
           "state, and Windows may end the service when a start or stop seems to hang. This "
           "entry is written once per run of the service.";
}

std::string ServiceFailedText(std::string_view step, std::uint32_t errorCode,
                              std::string_view errorText) {
    return "The Dozewarden service cannot run: " + std::string(step) + " failed with " +
           ErrorWithText(errorCode, errorText) + ".";
}

}  // namespace dozewarden
