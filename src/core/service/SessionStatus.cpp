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


std::string ServiceViewLines(const ServiceStatus& status) {
    std::string lines;
    for (const auto& s : status.sessions) {
        std::string reason = s.noGuardReason;
        std::replace(reason.begin(), reason.end(), '\t', ' ');
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        lines += std::to_string(s.sessionId) + "\t" + std::to_string(s.guardProcessId.value_or(0)) +
                 "\t" + (s.reported ? std::to_string(s.reportAgeSeconds) : "-1") + "\t" + reason +
                 "\n";
    }
    return lines;
}

std::optional<std::vector<SessionStatus>> ParseServiceViewLines(std::string_view lines) {
    std::vector<SessionStatus> sessions;
    const auto number = [](std::string_view text) -> std::optional<std::int64_t> {
        if (text.empty() || text.size() > 12) return std::nullopt;
        std::int64_t value = 0;
        bool negative = text.front() == '-';
        if (negative) text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
        for (const char c : text) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return negative ? -value : value;
    };
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end + 1);
        std::string_view fields[4];
        for (int i = 0; i < 3; ++i) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) return std::nullopt;
            fields[i] = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        fields[3] = line;
        const auto id = number(fields[0]);
        const auto guard = number(fields[1]);
        const auto age = number(fields[2]);
        if (!id || !guard || !age || *id < 0 || *id > 0xFFFFFFFF || *guard < 0 ||
            *guard > 0xFFFFFFFF || *age < -1) {
            return std::nullopt;
        }
        SessionStatus session;
        session.sessionId = static_cast<std::uint32_t>(*id);
        if (*guard != 0) session.guardProcessId = static_cast<std::uint32_t>(*guard);
        session.reported = *age >= 0;
        session.reportAgeSeconds = std::max<std::int64_t>(*age, 0);
        session.noGuardReason = std::string(fields[3]);
        sessions.push_back(std::move(session));
    }
    return sessions;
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
