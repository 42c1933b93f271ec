#include "service/SessionStatus.h"

#include "service/FieldCheck.h"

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

}  // namespace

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
