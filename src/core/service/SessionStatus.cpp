#include "service/SessionStatus.h"

#include <algorithm>

#include "service/FieldCheck.h"
#include "session/ActionTable.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

namespace {

std::string Seconds(std::int64_t seconds) { return std::to_string(seconds) + " s"; }

// "in 40 s", "now (the warning shows since 5 s)", "-" when nothing is due.
std::string Due(const std::optional<std::int64_t>& seconds, const char* pastWhat) {
    if (!seconds) return "-";
    if (*seconds > 0) return "in " + Seconds(*seconds);
    if (*seconds == 0) return "now";
    return std::string(pastWhat) + " " + Seconds(-*seconds) + " ago";
}

std::string Shown(const SettingShown& setting, const char* unit) {
    if (setting.value.empty()) return "-";
    return setting.value + unit + (setting.source.empty() ? "" : " (" + setting.source + ")");
}

std::string JsonNumber(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "null";
}

std::string JsonSetting(const SettingShown& setting) {
    return "{\"value\": " + JsonString(setting.value) + ", \"source\": " +
           JsonString(setting.source) + "}";
}


std::string CountingText(ReportedCounting counting) {
    switch (counting) {
        case ReportedCounting::kCounting: return "counting";
        case ReportedCounting::kWarning: return "the warning shows";
        case ReportedCounting::kExempt: return "exempt (ExemptGroups)";
        case ReportedCounting::kHeldByProgram: return "held off by a program (HoldOffPrograms)";
        case ReportedCounting::kDisplayHeld:
            return "held: a program keeps the display on (IgnoreWhileDisplayRequired)";
        case ReportedCounting::kWaitingForInput:
            return "waiting for the first input (WaitForFirstInput)";
        case ReportedCounting::kLocked: return "locked or disconnected: waiting for the user";
        case ReportedCounting::kActionTaken: return "the action ran: waiting for input";
    }
    return "counting";
}

std::string SourceText(std::uint8_t source) {
    return std::string(SourceName(static_cast<SettingSource>(source)));
}

// Whole seconds from now to a tick, rounded towards the past; empty for no tick.
std::optional<std::int64_t> SecondsUntil(std::uint64_t at, ServiceTime now) {
    if (at == 0) return std::nullopt;
    const std::int64_t ms = static_cast<std::int64_t>(at) - now;
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace

SessionStatus StatusOfKept(const KeptSession& kept, ServiceTime now) {
    SessionStatus status;
    status.sessionId = kept.sessionId;
    status.restartsLastHour = kept.restartsLastHour;
    status.replacementsLastHour = kept.replacementsLastHour;
    if (!kept.guardRunning) status.noGuardReason = kept.noGuardReason;
    if (!kept.report) return status;
    const GuardReport& report = *kept.report;
    status.reported = true;
    status.reportAgeSeconds = std::max<ServiceTime>(0, now - kept.reportedAt) / 1000;
    status.guarding = CountingText(report.counting);
    status.action = {std::string(kActions[report.action].word), SourceText(report.actionSource)};
    status.limit = {std::to_string(report.limitSeconds), SourceText(report.limitSource)};
    status.warning = {std::to_string(report.warningMs / 1000), SourceText(report.warningSource)};
    if (report.facts.periodInput != 0 &&
        static_cast<std::uint64_t>(now) >= report.facts.periodInput) {
        status.idleSeconds =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - report.facts.periodInput) /
            1000;
    }
    status.warningInSeconds = SecondsUntil(report.warningAt, now);
    status.actionInSeconds = SecondsUntil(report.limitAt, now);
    return status;
}


std::string StatusUnservedText(const CallFailure& failure) {
    return "The service cannot answer \"dozewarden-service.exe status\": " + failure.call +
           " failed with error " + std::to_string(failure.error) +
           (failure.message.empty() ? std::string() : " (" + failure.message + ")") +
           ". It guards every session as before; only the status view is missing until its "
           "next start.";
}

std::string StatusText(const ServiceStatus& status) {
    std::string text = "Dozewarden " + status.version + ", service process " +
                       std::to_string(status.serviceProcessId) + ": " +
                       std::to_string(status.sessions.size()) +
                       (status.sessions.size() == 1 ? " session" : " sessions") + "\n";
    for (const auto& session : status.sessions) {
        text += "\nSession " + std::to_string(session.sessionId) + " (" +
                (session.user.empty() ? "no user" : session.user) +
                (session.state.empty() ? "" : ", " + session.state) + ")\n";
        if (!session.guardProcessId) {
            text += "  guard:    none" +
                    (session.noGuardReason.empty() ? "" : ": " + session.noGuardReason) + "\n";
        } else {
            text += "  guard:    process " + std::to_string(*session.guardProcessId) +
                    ", started " + session.guardStarted + "; in the last hour " +
                    std::to_string(session.restartsLastHour) + " restarts, " +
                    std::to_string(session.replacementsLastHour) + " replacements\n";
        }
        if (!session.reported) {
            if (session.guardProcessId) text += "  report:   none yet\n";
            continue;
        }
        text += "  state:    " + session.guarding + " (reported " +
                Seconds(session.reportAgeSeconds) + " ago)\n";
        text += "  action:   " + Shown(session.action, "") + "\n";
        text += "  limit:    " + Shown(session.limit, " s") + "\n";
        text += "  warning:  " + Shown(session.warning, " s") + "\n";
        text += "  idle:     " +
                (session.idleSeconds ? Seconds(*session.idleSeconds) : std::string("-")) + "\n";
        text += "  next:     warning " + Due(session.warningInSeconds, "shown") + ", action " +
                Due(session.actionInSeconds, "due") + "\n";
    }
    return text;
}

std::string StatusJson(const ServiceStatus& status) {
    std::string json = "{\"version\": " + JsonString(status.version) +
                       ", \"serviceProcessId\": " + std::to_string(status.serviceProcessId) +
                       ", \"sessions\": [";
    bool first = true;
    for (const auto& s : status.sessions) {
        json += first ? "\n  " : ",\n  ";
        first = false;
        json += "{\"id\": " + std::to_string(s.sessionId) + ", \"user\": " + JsonString(s.user) +
                ", \"state\": " + JsonString(s.state) + ", \"guard\": ";
        if (s.guardProcessId) {
            json += "{\"processId\": " + std::to_string(*s.guardProcessId) +
                    ", \"started\": " + JsonString(s.guardStarted) +
                    ", \"restartsLastHour\": " + std::to_string(s.restartsLastHour) +
                    ", \"replacementsLastHour\": " + std::to_string(s.replacementsLastHour) + "}";
        } else {
            json += "null, \"noGuardReason\": " + JsonString(s.noGuardReason);
        }
        json += ", \"report\": ";
        if (!s.reported) {
            json += "null}";
            continue;
        }
        json += "{\"ageSeconds\": " + std::to_string(s.reportAgeSeconds) +
                ", \"state\": " + JsonString(s.guarding) + ", \"action\": " + JsonSetting(s.action) +
                ", \"limitSeconds\": " + JsonSetting(s.limit) +
                ", \"warningSeconds\": " + JsonSetting(s.warning) +
                ", \"idleSeconds\": " + JsonNumber(s.idleSeconds) +
                ", \"warningInSeconds\": " + JsonNumber(s.warningInSeconds) +
                ", \"actionInSeconds\": " + JsonNumber(s.actionInSeconds) + "}}";
    }
    return json + "\n]}\n";
}

}  // namespace dozewarden
