#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "session/OtherSessions.h"

namespace dozewarden {

// Milliseconds on the service's clock (a monotonic tick); only differences matter.
using ServiceTime = std::int64_t;

// How the keeper paces restarts.
struct KeeperTimings {
    // A guard that ended without the "nothing" action is started again this soon; the short
    // pause lets the log-off notification of a session that is ending arrive first.
    ServiceTime restartDelay = 1000;
    // A guard that ends within this time of its start has ended quickly.
    ServiceTime quickExit = 10000;
    // After this many quick ends in a row the keeper slows down, as something keeps
    // ending the guard at once (a broken install, or someone killing each new one).
    int quickExitLimit = 5;
    // The pace while slowed down; a guard that then runs longer than quickExit ends it.
    ServiceTime slowRestartDelay = 60000;
    // When another guard already runs in the session, the keeper looks again after this,
    // doubling up to the cap, in case that guard ends.
    ServiceTime otherGuardFirstRetry = 2000;
    ServiceTime otherGuardRetryCap = 30000;
    // A start that failed for another reason than the session having no user.
    ServiceTime failedStartRetry = 10000;
};

// Why the keeper asks for a guard to be started.
enum class StartReason {
    kNewSession,   // a user logged on, or the session was found at the service's start
    kRestart,      // the session's guard ended
    kRetry,        // an earlier start failed or found another guard there
};

struct StartRequest {
    std::uint32_t sessionId = 0;
    StartReason reason = StartReason::kNewSession;

    bool operator==(const StartRequest&) const = default;
};

// What became of a start the keeper asked for.
enum class StartOutcome {
    kStarted,
    kNoUser,  // nobody is logged on to the session (WTSQueryUserToken fails): nothing to guard
    kFailed,  // any other failure (token, environment, process creation)
};

// What the keeper makes of a guard's end.
enum class ExitVerdict {
    kRestart,          // started again after the restart delay
    kSlowedDown,       // too many quick ends in a row: from now on at the slow pace
    kRestartSlowly,    // another quick end while slowed down
    kNotRestarted,     // the guard ran the "nothing" action
    kOtherGuard,       // another guard runs in the session; the keeper looks again later
    kUnknownSession,   // not a guard of the keeper's (the session was forgotten meanwhile)
};

struct ExitDecision {
    ExitVerdict verdict = ExitVerdict::kUnknownSession;
    ServiceTime ranFor = 0;        // how long the guard ran
    ServiceTime restartAfter = 0;  // when a start follows: how soon
    // The exit code claimed the action "nothing", which policy rules out.
    bool forgedNothing = false;
    // Whether the end deserves an entry: every end but an unknown one, except that finding
    // another guard is reported only the first time in a row.
    bool report = false;
};

// The sessions to guard when the service starts: every listed session other than session 0
// (services) with a logged-on user, and the active console session when the list does not
// name it at all (under some systems the list comes back empty). consoleSessionId is
// 0xFFFFFFFF when no session is attached to the console.
std::vector<std::uint32_t> SessionsToGuard(const SessionList& list, std::uint32_t consoleSessionId);

// Whether a guard can really have ended by the action "nothing", given the TimeOutAction
// values of computer policy and of the session user's policy as read ("" when missing).
// A policy sets the action by the stored values' rule (two characters or more once
// trimmed; computer policy first); an action set by policy to anything but "nothing"
// rules that end out, so an exit code saying otherwise was forged by whoever ended the
// guard (its user can end it with any code).
bool NothingActionPossible(std::string_view computerPolicyAction, std::string_view userPolicyAction);

// What a session-change notification (WTS_SESSION_LOGON and the others) means for the guards.
enum class SessionChange {
    kLoggedOn,    // a user logged on: the session must have a guard
    kNeedsGuard,  // a user came back to the session (connect, unlock): it should have one
    kEnded,       // the user logged off: the session has no guard to keep
    kNone,        // locks, disconnects and the rest change nothing
};
SessionChange MeaningOfSessionChange(std::uint32_t eventType);

// Decides, for every session, when a guard is to be started: the portable half of the
// service, fed with events and the time, and asked what to start and how long to sleep.
class GuardKeeper {
public:
    explicit GuardKeeper(KeeperTimings timings = {});

    // A user logged on (or the session was found at the service's start): asks for a start
    // now, unless a guard of the keeper's runs there or a start is already due. A new logon
    // also ends a slow-down and a "nothing" of the session's earlier user.
    void SessionLoggedOn(std::uint32_t sessionId, ServiceTime now);

    // A user came back to the session: as a logon, except that a guard that ran the
    // "nothing" action stays ended and a slow-down stays in force.
    void SessionNeedsGuard(std::uint32_t sessionId, ServiceTime now);

    // The session's user logged off: forget it; an end of its guard is then unknown.
    void SessionEnded(std::uint32_t sessionId);

    // The result of a start that TakeDueStarts asked for. True when a failure is to be
    // reported: the first of a run of failed starts in the session, so that a start that
    // keeps failing writes one entry, not one every retry.
    bool StartDone(std::uint32_t sessionId, StartOutcome outcome, ServiceTime now);

    // The keeper's guard in the session ended with exitCode.
    // nothingPossible: see NothingActionPossible; when false, the code of the action
    // "nothing" counts as an ordinary end and the guard is started again.
    ExitDecision GuardEnded(std::uint32_t sessionId, std::uint32_t exitCode, ServiceTime now,
                            bool nothingPossible = true);

    // The starts that are due, each handed out once; the caller answers each with StartDone.
    std::vector<StartRequest> TakeDueStarts(ServiceTime now);

    // How long the service may sleep before the next start is due; empty when none is
    // pending (sleep until an event).
    std::optional<ServiceTime> TimeUntilNextStart(ServiceTime now) const;

    // True while the keeper counts a guard of its own as running in the session.
    bool HasRunningGuard(std::uint32_t sessionId) const;

    // True while it keeps any session: a user is logged on there as far as it knows.
    bool KeepsAnySession() const { return !sessions_.empty(); }

private:
    enum class Phase {
        kDue,       // a start is due at dueAt
        kStarting,  // handed out, waiting for StartDone
        kRunning,   // the keeper's guard runs
        kIdle,      // nothing to do until the session needs a guard again
    };
    struct Session {
        Phase phase = Phase::kIdle;
        StartReason reason = StartReason::kNewSession;
        ServiceTime dueAt = 0;
        ServiceTime startedAt = 0;
        int quickExits = 0;
        int failedStarts = 0;
        bool slowed = false;
        bool nothingRan = false;
        ServiceTime otherGuardRetry = 0;  // 0: no other guard seen
    };

    void Schedule(Session& session, StartReason reason, ServiceTime at);

    KeeperTimings timings_;
    std::map<std::uint32_t, Session> sessions_;
};

}  // namespace dozewarden
