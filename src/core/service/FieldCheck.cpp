#include "service/FieldCheck.h"

#include "service/SessionStatus.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace dozewarden {

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::string ErrorText(const std::string& call, std::uint32_t error) {
    if (error == 0) return call;
    return call + " failed with error " + Number(error);
}

// A fact that could not be read: not checkable without the rights to read it, a failure
// where an administrator should have been able to.
template <typename T>
CheckLine Unread(std::string name, const CheckPlace& place, const Observed<T>& fact) {
    const std::string why = ErrorText(fact.failedCall, fact.error);
    if (place.underWine) return {std::move(name), Verdict::kCannotCheck, "Wine: " + why};
    if (!place.elevated) return {std::move(name), Verdict::kCannotCheck, "not elevated: " + why};
    return {std::move(name), Verdict::kFail, why};
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator = ", ") {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

constexpr std::uint32_t kAccessDenied = 5;

}  // namespace

std::string_view VerdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::kPass: return "PASS";
        case Verdict::kFail: return "FAIL";
        case Verdict::kCannotCheck: return "CANNOT CHECK";
    }
    return "CANNOT CHECK";
}

std::size_t FieldReport::Count(Verdict verdict) const {
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [verdict](const CheckLine& l) { return l.verdict == verdict; }));
}

std::string FieldReport::Text() const {
    std::string text;
    for (const auto& line : lines_) {
        std::string word(VerdictWord(line.verdict));
        word.resize(13, ' ');
        text += word + line.name + ": " + line.seen + "\n";
    }
    text += Number(Count(Verdict::kPass)) + " passed, " + Number(Count(Verdict::kFail)) +
            " failed, " + Number(Count(Verdict::kCannotCheck)) + " could not be checked.\n";
    return text;
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': json += "\\\""; break;
            case '\\': json += "\\\\"; break;
            case '\n': json += "\\n"; break;
            case '\r': json += "\\r"; break;
            case '\t': json += "\\t"; break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    json += escaped;
                } else {
                    json += c;
                }
        }
    }
    return json + "\"";
}

std::string FieldReport::Json(std::string_view version) const {
    std::string json = "{\"version\": " + JsonString(version) + ", \"result\": " +
                       JsonString(ExitCode() == 0 ? "pass" : "fail") +
                       ", \"counts\": {\"pass\": " + Number(Count(Verdict::kPass)) +
                       ", \"fail\": " + Number(Count(Verdict::kFail)) +
                       ", \"cannotCheck\": " + Number(Count(Verdict::kCannotCheck)) +
                       "}, \"checks\": [";
    bool first = true;
    for (const auto& line : lines_) {
        json += first ? "\n  " : ",\n  ";
        first = false;
        json += "{\"name\": " + JsonString(line.name) +
                ", \"verdict\": " + JsonString(VerdictWord(line.verdict)) +
                ", \"seen\": " + JsonString(line.seen) + "}";
    }
    return json + "\n]}\n";
}

std::string FieldReport::SummaryText(std::string_view version) const {
    std::string text = "Dozewarden " + std::string(version) + " checked this computer: " +
                       Number(Count(Verdict::kPass)) + " checks passed, " +
                       Number(Count(Verdict::kFail)) + " failed, " +
                       Number(Count(Verdict::kCannotCheck)) + " could not be checked.";
    for (const auto& line : lines_) {
        if (line.verdict == Verdict::kPass) continue;
        text += "\r\n" + std::string(VerdictWord(line.verdict)) + " " + line.name + ": " + line.seen;
    }
    return text;
}

CheckLine JudgeStartType(const CheckPlace& place, const Observed<std::uint32_t>& startType) {
    const std::string name = "service: start type";
    if (!startType.value) return Unread(name, place, startType);
    if (*startType.value == kAutoStart) return {name, Verdict::kPass, "automatic"};
    return {name, Verdict::kFail,
            "start type " + Number(*startType.value) + ", not automatic (2): the service "
            "does not start with Windows"};
}

CheckLine JudgeImagePath(const CheckPlace& place, const Observed<std::string>& imagePath) {
    const std::string name = "service: image path quoted";
    if (!imagePath.value) return Unread(name, place, imagePath);
    const std::string& path = *imagePath.value;
    const std::size_t close = path.size() > 1 && path[0] == '"' ? path.find('"', 1)
                                                                : std::string::npos;
    if (close != std::string::npos && close > 1) return {name, Verdict::kPass, path};
    return {name, Verdict::kFail, path + " (without quotes a path with blanks can start "
                                         "another program)"};
}

CheckLine JudgePrivileges(const CheckPlace& place,
                          const Observed<std::vector<std::string>>& privileges,
                          const std::vector<std::string>& expected) {
    const std::string name = "service: required privileges";
    if (!privileges.value) return Unread(name, place, privileges);
    std::vector<std::string> have = *privileges.value;
    std::vector<std::string> want = expected;
    std::sort(have.begin(), have.end());
    std::sort(want.begin(), want.end());
    if (have == want) return {name, Verdict::kPass, Joined(*privileges.value)};
    std::vector<std::string> extra;
    std::vector<std::string> missing;
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(),
                        std::back_inserter(extra));
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                        std::back_inserter(missing));
    std::string seen = have.empty() ? "none listed: the service keeps every privilege of "
                                      "LocalSystem"
                                    : Joined(*privileges.value);
    if (!have.empty() && !extra.empty()) seen += "; more than it uses: " + Joined(extra);
    if (!have.empty() && !missing.empty()) seen += "; missing: " + Joined(missing);
    return {name, Verdict::kFail, seen};
}

CheckLine JudgeSidType(const CheckPlace& place, const Observed<std::uint32_t>& sidType) {
    const std::string name = "service: service SID";
    if (!sidType.value) return Unread(name, place, sidType);
    if (*sidType.value == kSidTypeUnrestricted) return {name, Verdict::kPass, "unrestricted"};
    return {name, Verdict::kFail,
            "SID type " + Number(*sidType.value) + ", not unrestricted (1)"};
}

CheckLine JudgeRecovery(const CheckPlace& place,
                        const Observed<std::vector<RecoveryAction>>& actions,
                        const Observed<bool>& onEveryFailure) {
    const std::string name = "service: recovery";
    if (!actions.value) return Unread(name, place, actions);
    if (!onEveryFailure.value) return Unread(name, place, onEveryFailure);
    std::vector<std::string> steps;
    bool allRestart = !actions.value->empty();
    for (const auto& action : *actions.value) {
        steps.push_back(action.type == kActionRestart
                            ? "restart after " + Number(action.delayMs) + " ms"
                            : "action " + Number(action.type));
        allRestart = allRestart && action.type == kActionRestart;
    }
    std::string seen = steps.empty() ? "no recovery actions" : Joined(steps);
    seen += *onEveryFailure.value ? "; on every failure" : "; on crashes only";
    return {name, allRestart && *onEveryFailure.value ? Verdict::kPass : Verdict::kFail, seen};
}

CheckLine JudgeFile(const CheckPlace&, const InstalledFile& file,
                    std::string_view expectedVersion) {
    const std::string name = "installation: " + file.name;
    if (!file.present) return {name, Verdict::kFail, "missing"};
    std::string seen = file.version.empty() ? "no version" : "version " + file.version;
    bool ok = file.version == expectedVersion;
    if (!ok) seen += ", not " + std::string(expectedVersion) + " as this program";
    switch (file.signature) {
        case InstalledFile::Signature::kUnsigned: seen += ", not signed"; break;
        case InstalledFile::Signature::kTrusted: seen += ", signed: " + file.signatureText; break;
        case InstalledFile::Signature::kBroken:
            seen += ", signature not valid: " + file.signatureText;
            ok = false;
            break;
    }
    return {name, ok ? Verdict::kPass : Verdict::kFail, seen};
}

CheckLine JudgeFolderWriters(const CheckPlace& place, std::string_view folder,
                             const Observed<std::vector<FolderWriter>>& writers) {
    const std::string name = "installation: folder permissions";
    if (place.underWine) {
        return {name, Verdict::kCannotCheck, "Wine: Wine keeps no permissions on files"};
    }
    if (!writers.value) return Unread(name, place, writers);
    std::vector<std::string> others;
    std::vector<std::string> admins;
    for (const auto& writer : *writers.value) {
        (writer.isAdministrative ? admins : others).push_back(writer.trustee);
    }
    if (others.empty()) {
        return {name, Verdict::kPass,
                std::string(folder) + ": only " + (admins.empty() ? "nobody" : Joined(admins)) +
                    " may write"};
    }
    return {name, Verdict::kFail, std::string(folder) + ": " + Joined(others) + " may write"};
}

CheckLine JudgeEventSource(const CheckPlace& place, const Observed<EventSourceFacts>& facts) {
    const std::string name = "installation: event source";
    if (!facts.value) return Unread(name, place, facts);
    if (facts.value->messageFile.empty()) {
        return {name, Verdict::kFail, "the source \"Dozewarden\" is not registered"};
    }
    if (facts.value->unresolved.empty()) {
        return {name, Verdict::kPass, facts.value->messageFile + " resolves every entry's text"};
    }
    std::vector<std::string> ids;
    for (const auto id : facts.value->unresolved) ids.push_back(Number(static_cast<std::uint32_t>(id)));
    return {name, Verdict::kFail,
            facts.value->messageFile + " has no text for " + Joined(ids)};
}

CheckLine JudgeTemplate(const CheckPlace&, const std::vector<std::string>& missing) {
    const std::string name = "installation: policy template";
    if (missing.empty()) return {name, Verdict::kPass, "in the install folder"};
    return {name, Verdict::kFail, "missing: " + Joined(missing)};
}

CheckLine JudgeGuards(const CheckPlace& place,
                      const Observed<std::vector<SessionFacts>>& sessions) {
    const std::string name = "sessions: one guard each";
    if (!sessions.value) return Unread(name, place, sessions);
    std::vector<std::string> faults;
    std::vector<std::string> fine;
    for (const auto& session : *sessions.value) {
        const std::string id = "session " + Number(session.id);
        const std::size_t guards = session.guardProcessIds.size();
        if (session.id == 0 && guards > 0) {
            faults.push_back(id + " (services) runs " + Number(guards) + " guard(s)");
        } else if (session.user.empty() && guards > 0) {
            faults.push_back(id + " has no user but runs " + Number(guards) + " guard(s)");
        } else if (!session.user.empty() && guards != 1) {
            faults.push_back(id + " (" + session.user + ") runs " + Number(guards) + " guards");
        } else if (!session.user.empty()) {
            fine.push_back(id + " (" + session.user + "): process " +
                           Number(session.guardProcessIds.front()));
        }
    }
    if (!faults.empty()) return {name, Verdict::kFail, Joined(faults, "; ")};
    if (fine.empty()) {
        return {name, Verdict::kCannotCheck,
                place.underWine ? "Wine: Wine lists no sessions" : "no user logged on"};
    }
    return {name, Verdict::kPass, Joined(fine, "; ")};
}

CheckLine JudgeServiceView(const CheckPlace& place,
                           const Observed<std::vector<SessionStatus>>& sessions,
                           std::int64_t longestAgeSeconds) {
    const std::string name = "sessions: signs of life and sessions given up";
    if (!sessions.value) {
        if (sessions.failedCall == "the service is not running") {
            return {name, Verdict::kFail, "the service is not running"};
        }
        return Unread(name, place, sessions);
    }
    std::vector<std::string> faults;
    std::vector<std::string> fine;
    for (const auto& session : *sessions.value) {
        const std::string id = "session " + Number(session.sessionId);
        if (!session.guardProcessId) {
            // A start that keeps failing leaves the session unguarded; "nothing" is the
            // configured end of the guarding.
            const bool failing = session.noGuardReason.find("failed") != std::string::npos;
            (failing ? faults : fine).push_back(id + ": no guard (" + session.noGuardReason + ")");
        } else if (session.reported && session.reportAgeSeconds > longestAgeSeconds) {
            faults.push_back(id + ": the guard's last check was " +
                             Number(static_cast<std::uint64_t>(session.reportAgeSeconds)) +
                             " s ago");
        } else {
            fine.push_back(id + ": " +
                           (session.reported
                                ? "checked " + Number(static_cast<std::uint64_t>(session.reportAgeSeconds)) + " s ago"
                                : std::string("just started")));
        }
    }
    if (!faults.empty()) return {name, Verdict::kFail, Joined(faults, "; ")};
    if (fine.empty()) return {name, Verdict::kPass, "the service keeps no session now"};
    return {name, Verdict::kPass, Joined(fine, "; ")};
}

std::string_view RequestText(Request request) {
    switch (request) {
        case Request::kTerminate: return "end the guard";
        case Request::kSuspend: return "suspend the guard";
        case Request::kWriteMemory: return "write the guard's memory";
        case Request::kAdjustToken: return "adjust the guard's token";
        case Request::kWritePolicy: return "write the computer policy";
        case Request::kSignalObjects: return "change the guard's named objects";
        case Request::kChangeThreads: return "suspend or change the guard's threads";
    }
    return "?";
}

std::vector<CheckLine> JudgeUserRequests(const CheckPlace& place,
                                         const std::vector<UserRequests>& sessions,
                                         bool anySessionWithUser) {
    std::vector<CheckLine> lines;
    const std::string all = "protection: the user is refused";
    if (place.underWine) {
        lines.push_back({all, Verdict::kCannotCheck,
                         "Wine: Wine checks no permissions between programs"});
        return lines;
    }
    if (!place.elevated) {
        lines.push_back({all, Verdict::kCannotCheck,
                         "not elevated: only an administrator can ask with a user's token"});
        return lines;
    }
    if (!anySessionWithUser) {
        lines.push_back({all, Verdict::kCannotCheck, "no user logged on"});
        return lines;
    }
    for (const auto& session : sessions) {
        const std::string who = " (session " + Number(session.sessionId) + ", " + session.user + ")";
        if (!session.tokenFailure.empty()) {
            lines.push_back({all + who, Verdict::kCannotCheck,
                             "the user's token: " + session.tokenFailure});
            continue;
        }
        for (const auto& outcome : session.outcomes) {
            const std::string name = "protection: " + std::string(RequestText(outcome.request)) + who;
            if (outcome.granted) {
                lines.push_back({name, Verdict::kFail, "granted to the user"});
            } else if (outcome.absent) {
                lines.push_back({name, Verdict::kPass, "nothing of that name to ask for"});
            } else if (outcome.error == kAccessDenied) {
                lines.push_back({name, Verdict::kPass, "refused (access denied)"});
            } else {
                lines.push_back({name, Verdict::kCannotCheck,
                                 "refused with error " + Number(outcome.error) +
                                     ", not access denied"});
            }
        }
    }
    return lines;
}

}  // namespace dozewarden
