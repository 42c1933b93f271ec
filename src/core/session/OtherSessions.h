#pragma once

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

// The state's word for entry texts: "active", "connected", "disconnected", ...
std::string_view SessionStateWord(SessionState state);

// True when someone is at the session now: a user is logged on and the session is attached
// to the console or a remote client. A disconnected session counts as nobody there.
bool IsSessionInUse(const SessionInfo& session);

// True when a session other than this one has a logged-on user, attached or not; also
// when the list could not be had, since then nobody can say that there is none.
bool OtherUserLoggedOn(std::uint32_t ownSessionId, const SessionList& list);

enum class MachineEnding {
    kGoAhead,        // reboot or shut down as configured
    kLogOffInstead,  // another user is working: end only this session
};

struct MachineEndingDecision {
    MachineEnding verdict = MachineEnding::kGoAhead;
    // Why, as a clause for the entry: names the other session when there is one, or says
    // that none is in use, or that the list could not be had.
    std::string reason;
};

// Before a reboot or shutdown of the machine: log off this session instead when another
// session with a logged-on user is in use (active or connected, at the console or remote).
// A list that failed, or came back empty, counts as "no other session".
MachineEndingDecision DecideMachineEnding(std::uint32_t ownSessionId, const SessionList& list);

// The ending of the entry written instead of the action's own when the decision is to log
// off instead: what would have happened, why not, and what happens now. exitOption is the
// ExitWindows option the action asked for (shutdown, reboot or power off).
std::string LogOffInsteadEnding(std::int32_t exitOption, std::string_view reason);

}  // namespace dozewarden
