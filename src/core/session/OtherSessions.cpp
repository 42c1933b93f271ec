#include "session/OtherSessions.h"

#include <cstddef>
#include <utility>

#include "session/SessionControl.h"
#include "text/Text.h"

namespace dozewarden {

namespace {

// "session 2 (CORP\alice, active, remote)"
std::string DescribeSession(const SessionInfo& session) {
    std::string text = "session " + NumberText(session.id) + " (";
    if (!session.domainName.empty()) {
        text += session.domainName;
        text += '\\';
    }
    text += session.userName;
    text += ", ";
    text += SessionStateWord(session.state);
    text += session.remote ? ", remote)" : ", at the console)";
    return text;
}

}  // namespace

MachineEndingDecision DecideMachineEnding(std::uint32_t ownSessionId, const SessionList& list) {
    if (!list.listed) {
        return {MachineEnding::kGoAhead, "the sessions could not be listed (error " +
                                             NumberText(list.error) +
                                             "), which counts as no other session in use"};
    }
    if (list.sessions.empty()) {
        return {MachineEnding::kGoAhead,
                "Windows listed no sessions, which counts as no other session in use"};
    }
    const SessionInfo* first = nullptr;
    std::size_t inUse = 0;
    for (const SessionInfo& session : list.sessions) {
        if (session.id == ownSessionId || !IsSessionInUse(session)) continue;
        if (first == nullptr) first = &session;
        ++inUse;
    }
    if (first == nullptr) {
        return {MachineEnding::kGoAhead, "no other session is in use"};
    }
    std::string reason = "another user is working in " + DescribeSession(*first);
    if (inUse > 1) {
        reason += " and in " + NumberText(static_cast<std::int64_t>(inUse - 1)) +
                  (inUse == 2 ? " more session" : " more sessions");
    }
    return {MachineEnding::kLogOffInstead, std::move(reason)};
}

std::string LogOffInsteadEnding(std::int32_t exitOption, std::string_view reason) {
    std::string ending = exitOption == kExitReboot ? ". This workstation would be rebooted, but "
                                                   : ". This workstation would be shut down, but ";
    ending += reason;
    ending += ". The user of this session will now be LOGGED OFF instead.";
    return ending;
}

bool OtherUserLoggedOn(std::uint32_t ownSessionId, const SessionList& list) {
    if (!list.listed) return true;
    for (const SessionInfo& session : list.sessions) {
        if (session.id != ownSessionId && HasLoggedOnUser(session)) return true;
    }
    return false;
}

}  // namespace dozewarden
