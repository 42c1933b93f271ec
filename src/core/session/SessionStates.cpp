#include "session/SessionStates.h"

namespace dozewarden {

const SessionStateFacts& FactsOf(SessionState state) {
    for (const SessionStateFacts& facts : kSessionStates) {
        if (facts.state == state) return facts;
    }
    return kSessionStates.back();  // kUnknown
}

std::string_view SessionStateWord(SessionState state) { return FactsOf(state).word; }

bool HasLoggedOnUser(const SessionInfo& session) {
    return !session.userName.empty();
}

bool IsSessionInUse(const SessionInfo& session) {
    return !session.userName.empty() && FactsOf(session.state).attached;
}

bool UserMayBeLoggedOn(const SessionStateQuery& query) {
    if (!query.state) return !query.noSuchSession;
    return FactsOf(*query.state).logonCertain;
}

}  // namespace dozewarden
