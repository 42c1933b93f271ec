#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "service/GuardKeeper.h"

namespace dozewarden {

// Which disconnected sessions are to be logged off (DisconnectedSeconds), and when. The
// service tells it when a session with a user disconnects (or is found disconnected at its
// start, which counts from then), reconnects or ends; it asks which log-offs are due and
// how long it may sleep. Every session has its own limit, as its user's policy may set it.
class DisconnectedSessions {
public:
    // The session was seen disconnected at now, with this limit in milliseconds (0 or
    // less: never logged off). A session already known as disconnected keeps its time.
    void Disconnected(std::uint32_t sessionId, ServiceTime now, ServiceTime limit);

    // Someone connected to the session again, or a user logged on to it: not disconnected.
    void Connected(std::uint32_t sessionId);

    // The session's user logged off.
    void Ended(std::uint32_t sessionId);

    // The session's limit changed (a policy change); the disconnected time stays.
    void SetLimit(std::uint32_t sessionId, ServiceTime limit);

    // The sessions whose log-off is due, each handed out once; the caller checks that the
    // session is still disconnected (Connected or Ended if not), confirms with StillDue
    // and answers with LogOffDone.
    std::vector<std::uint32_t> TakeDue(ServiceTime now);

    // For a session handed out by TakeDue, with its limit read again just now: true when
    // the log-off is still due; false when the new limit puts it later or turns it off
    // (it is then scheduled by the new limit, and needs no LogOffDone).
    bool StillDue(std::uint32_t sessionId, ServiceTime now, ServiceTime limit);

    // For a session handed out by TakeDue whose state could not be asked for: it stays as
    // it is and is due again retryDelay later. True for the first failure of a run, which
    // a query that works (StillDue) ends.
    bool StateUnknown(std::uint32_t sessionId, ServiceTime now, ServiceTime retryDelay);

    // The log-off of a session handed out by TakeDue was asked for at now. failure: the
    // failed call and its error when Windows refused. Either way it is due again
    // retryDelay later unless the session ends or reconnects first. True when a failure
    // is to be reported: the first of a run, or one that differs from the last.
    bool LogOffDone(std::uint32_t sessionId, ServiceTime now, ServiceTime retryDelay,
                    const std::optional<std::string>& failure);

    // How long the service may sleep before a log-off is due; empty when none is pending.
    std::optional<ServiceTime> TimeUntilNext(ServiceTime now) const;

    // For the entries: how long the session has been disconnected, its limit, and the
    // attempts made (0 before the first).
    ServiceTime DisconnectedFor(std::uint32_t sessionId, ServiceTime now) const;
    ServiceTime LimitOf(std::uint32_t sessionId) const;
    int Attempts(std::uint32_t sessionId) const;
    ServiceTime FirstAttemptAt(std::uint32_t sessionId) const;

    bool IsDisconnected(std::uint32_t sessionId) const { return sessions_.contains(sessionId); }
    std::vector<std::uint32_t> Sessions() const;
    std::size_t Count() const { return sessions_.size(); }

private:
    struct Session {
        ServiceTime since = 0;
        ServiceTime limit = 0;
        ServiceTime dueAt = 0;  // valid while listed in due_
        bool handedOut = false;
        int attempts = 0;
        ServiceTime firstAttemptAt = 0;
        std::optional<std::string> lastFailure;
        bool stateUnknown = false;  // the last query of its state failed
    };

    void Unschedule(std::uint32_t sessionId, const Session& session);
    void Schedule(std::uint32_t sessionId, Session& session, ServiceTime at);

    std::map<std::uint32_t, Session> sessions_;
    // (due time, session) of every session with a pending log-off, earliest first, so
    // that neither question walks all the sessions.
    std::set<std::pair<ServiceTime, std::uint32_t>> due_;
};

}  // namespace dozewarden
