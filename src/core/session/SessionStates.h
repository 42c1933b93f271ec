#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dozewarden {

// The connection state Windows reports for a session (the order of WTS_CONNECTSTATE_CLASS).
enum class SessionState {
    kActive,        // a user is logged on and attached, at the console or remote
    kConnected,     // attached to a client; usually the logon screen
    kConnectQuery,  // connecting
    kShadow,        // being shadowed by another session
    kDisconnected,  // a user is logged on but nobody is attached (switched away, dropped)
    kIdle,          // waiting for a client
    kListen,        // listening for connections
    kReset,         // being reset
    kDown,          // failed
    kInit,          // initialising
    kUnknown,       // a state this program does not know
};

// One session of the machine as Windows lists it.
struct SessionInfo {
    std::uint32_t id = 0;
    SessionState state = SessionState::kUnknown;
    std::string userName;    // empty when nobody is logged on
    std::string domainName;  // may be empty
    bool remote = false;     // attached through a remote desktop client rather than the console

    bool operator==(const SessionInfo&) const = default;
};

// The machine's sessions, or why they could not be listed.
struct SessionList {
    bool listed = false;        // false: the enumeration failed
    std::uint32_t error = 0;    // its Windows error code when it failed
    std::vector<SessionInfo> sessions;
};

// A session's state as asked of Windows just now: the state, or that Windows knows no such
// session, or that the question failed for another reason (error): only "no such session"
// tells that the session is gone.
struct SessionStateQuery {
    std::optional<SessionState> state;
    bool noSuchSession = false;  // without a state: the session is gone
    // Without a state and not gone: why the question failed, and the system's message.
    std::uint32_t error = 0;
    std::string message;

    static SessionStateQuery Known(SessionState state) { return {state, false, 0, {}}; }
    static SessionStateQuery Gone() { return {std::nullopt, true, 0, {}}; }
    static SessionStateQuery Failed(std::uint32_t error, std::string message = {}) {
        return {std::nullopt, false, error, std::move(message)};
    }
    bool operator==(const SessionStateQuery&) const = default;
};

// What each state says of a session's user: the one place where the guard and the service
// answer their questions about a session (the predicates below read it).
struct SessionStateFacts {
    SessionState state;
    // For entry texts: "active", "connected", "disconnected", ...
    std::string_view word;
    // Windows reports the state only while a user is logged on (for a state this program
    // does not know: nobody can say that the user has gone). The logon screen and a
    // session waiting for its client are connected, connecting or idle with nobody.
    bool logonCertain;
    // Someone is at the session: it is attached to the console or a remote client (for a
    // state this program does not know: nobody can say that nobody is).
    bool attached;
};

inline constexpr std::array<SessionStateFacts, 11> kSessionStates = {{
    {SessionState::kActive, "active", true, true},
    {SessionState::kConnected, "connected", false, true},
    {SessionState::kConnectQuery, "connecting", false, true},
    {SessionState::kShadow, "shadowed", true, true},
    {SessionState::kDisconnected, "disconnected", true, false},
    {SessionState::kIdle, "idle", false, false},
    {SessionState::kListen, "listening", false, false},
    {SessionState::kReset, "resetting", false, false},
    {SessionState::kDown, "down", false, false},
    {SessionState::kInit, "initialising", false, false},
    {SessionState::kUnknown, "unknown", true, true},
}};

const SessionStateFacts& FactsOf(SessionState state);

// The state's word for entry texts: "active", "connected", "disconnected", ...
std::string_view SessionStateWord(SessionState state);

// Does the session have a user who might come back to it: a logged-on user, at work or
// not (disconnected, switched away)? So whenever Windows names one, in any state: a name
// left in a session that is being reset or went down still counts, since nobody can say
// that its user has gone. The service guards such a session, and a computer with one is
// in use.
bool HasLoggedOnUser(const SessionInfo& session);

// Is someone using the session now: a logged-on user, attached at the console or through
// a remote client? A disconnected session counts as nobody there.
bool IsSessionInUse(const SessionInfo& session);

// May a user be logged on to the session, when only its state is known (the user's token
// was refused just now)? So when the state is one that Windows reports only with a user,
// and when the question failed, since then nobody can say the user is gone. A session
// that Windows knows no more has nobody, and so has one at the logon screen.
bool UserMayBeLoggedOn(const SessionStateQuery& query);

}  // namespace dozewarden
