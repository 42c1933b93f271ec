#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/SessionControl.h"

#include "service/GuardReport.h"
#include "session/OtherSessions.h"

namespace dozewarden {

// Milliseconds on the service's clock (a monotonic tick); only differences matter.
using ServiceTime = std::int64_t;

// How the keeper paces restarts, expects signs of life and counts ends.
struct KeeperTimings {
    // A guard that ended without the "nothing" action is started again this soon; the short
    // pause lets the log-off notification of a session that is ending arrive first. A
    // restart costs the session's user nothing (the new guard counts from the last input),
    // so restarts stay this fast however often a guard ends.
    ServiceTime restartDelay = 1000;
    // A start that failed for another reason than the session having no user.
    ServiceTime failedStartRetry = 10000;
    // The longest wait between two checks of a guard, as the service tells it; a guard
    // that gives no sign of life for two of these is ended and replaced.
    ServiceTime longestWait = 60000;
    // The service looks for the sign every half wait, and a guard is silent after this
    // many looks in a row without one: silent for at least one and a half waits (more than
    // a guard that checks waits between two signs) and for at most two.
    int silentLooks = 3;
    // A silent guard that could not be ended, or whose end has not come, is ended again
    // this soon, and so on until its end comes.
    ServiceTime endRetry = 10000;
    // Added to the first wait for a sign: a guard's start can take a while on a busy machine.
    ServiceTime startAllowance = 20000;
    // In each hour (counted from the first end in it) this many ends of a session's guard
    // have an entry of their own; the further ones are counted in one summary at its end.
    int endsWithEntry = 3;
    ServiceTime summaryPeriod = 3600000;
    // A list of the sessions that failed is asked for again this soon, then every longest
    // wait, until one works: sessions that no notification names get their guards then.
    ServiceTime relistDelay = 5000;
    // A guard tells in its report when its next check comes. Where that check shows the
    // warning, or comes while it is up, the service looks this long after it, and a guard
    // whose check has not come by then is silent at once.
    ServiceTime checkGrace = 5000;
    // This many ends of a session's guard within alarmPeriod (counted from the first) have
    // a warning entry within that period, and so has each further period with as many.
    int alarmEnds = 4;
    ServiceTime alarmPeriod = 60000;
    // The idle time reached the limit and the warning period has passed since, but the
    // guards ended after the limit and none reported the action: the service acts itself
    // then, and tries again this often while Windows refuses.
    ServiceTime standInRetry = 60000;
};

// Why the keeper asks for a guard to be started.
enum class StartReason {
    kNewSession,  // a user logged on, or the session was found at the service's start
    kRestart,     // the session's guard ended
    kRetry,       // an earlier start failed
};

struct StartRequest {
    std::uint32_t sessionId = 0;
    StartReason reason = StartReason::kNewSession;
    // For every guard after the session's first: when the first started; the new guard
    // counts from the session's last input, but not from before this.
    std::optional<ServiceTime> guardedSince;
    // The end that led to this start is counted in the summary: the guard writes no
    // start entries either.
    bool quiet = false;
    // What the guard before last reported of the idle period, for the new guard.
    std::optional<IdleFacts> carried;

    bool operator==(const StartRequest&) const = default;
};

// What became of a start the keeper asked for.
enum class StartOutcome {
    kStarted,
    kNoUser,  // the user's token cannot be had (WTSQueryUserToken): nobody may be logged on
    kFailed,  // any other failure (token, environment, process creation)
};

struct StartResult {
    StartOutcome outcome = StartOutcome::kFailed;
    std::uint32_t processId = 0;  // the new guard's, when started
    std::string failedStep;       // the call that failed, when failed or no user
    std::uint32_t error = 0;
    // With kNoUser: the session's state as Windows reports it then, or that it knows no
    // such session, or that the question failed. Decides whether the start found the user
    // gone.
    SessionStateQuery sessionState;

    bool operator==(const StartResult&) const = default;
};

// How one guard of the keeper's ended.
struct GuardEnd {
    std::uint32_t exitCode = 0;
    ServiceTime ranFor = 0;
    // The exit code claimed the action "nothing", which policy rules out.
    bool forgedNothing = false;
    // The service ended it because it gave no sign of life; missedCheck: because the check
    // it announced near the warning or the action did not come within checkGrace.
    bool silent = false;
    bool missedCheck = false;
    // Counted in the hourly summary rather than with an entry of its own.
    bool counted = false;

    bool operator==(const GuardEnd&) const = default;
};

// What the service writes an entry about; ServiceEntryFor (service/ServiceEntries.h) makes
// the entry. Every stretch of time in which a session with a user has no guard begins
// and ends with one of these, except the restart delay after an end that is counted in
// the summary.
enum class NoteKind {
    kGuardStarted,    // the session's first guard runs (a logon, or found at the service's start)
    kGuardRestarted,  // the guard ended (end) and a new one runs (processId)
    kGuardReplaced,   // as kGuardRestarted, for a guard ended for giving no sign of life
    kNotRestarted,    // the guard ran the action "nothing" (end): the session stays without one
    kStartFailed,     // a start failed (after end, when one led to it): the session has no guard
    kGuardBack,       // a guard runs again (processId) after unguardedFor without one
    kLoggedOffUnguarded,  // the user logged off after unguardedFor without a guard
    kEndsSummary,         // ends more ends in the summary period, exit codes counted in codes
    // The silent guard could not be ended (failedStep, error): it is tried again, and the
    // session keeps that guard meanwhile. Only a run's first failure has one.
    kEndFailed,
    // The sessions could not be listed (failedStep, error): of the sessions with a user only
    // those in sessions (the console's) and those a notification names have a guard until a
    // list works. About no one session: sessionId is 0.
    kSessionsUnlisted,
    // The guard ended ends times within the alarm period, codes counted in codes.
    kEndsAlarm,
    // The guards kept ending after the limit (ends of them): the service ran the action
    // (action: its place in kActions) itself as call; failedStep and error when Windows
    // refused it (tried again after standInRetry).
    kStoodIn,
    kStandInFailed,
};

struct KeeperNote {
    NoteKind kind = NoteKind::kGuardStarted;
    std::uint32_t sessionId = 0;
    std::optional<GuardEnd> end;
    std::uint32_t processId = 0;
    ServiceTime unguardedFor = 0;
    std::string failedStep;
    std::uint32_t error = 0;
    int ends = 0;
    std::map<std::uint32_t, int> codes;
    std::vector<std::uint32_t> sessions;
    std::uint32_t action = 0;
    std::string call;
    std::string reason;

    bool operator==(const KeeperNote&) const = default;
};

// What the service does itself in place of a guard whose action is due (see StandInFor).
enum class StandInCall {
    kNone,        // the action "nothing"
    kDisconnect,  // WTSDisconnectSession: for "disconnect", and for "lock", which a service
                  // cannot do (the console then shows the logon screen)
    kLogOff,      // WTSLogoffSession: for "logout", and for a reboot or shutdown while
                  // another user works
    kReboot,      // the service's own shutdown privilege
    kShutDown,
};

struct StandInDecision {
    StandInCall call = StandInCall::kNone;
    // With a reboot or shutdown that became a log-off: why (see DecideMachineEnding).
    std::string reason;
};

// The call for action (its place in kActions) in sessionId, given the machine's sessions:
// a reboot or shutdown keeps the rule of the guard's own, so another user at work only
// sees this session logged off.
StandInDecision StandInFor(std::uint32_t action, std::uint32_t sessionId, const SessionList& list);

// The call's name for the entries ("WTSDisconnectSession", ...).
std::string_view StandInCallName(StandInCall call);

// A stand-in that is due: the caller decides the call (StandInFor), makes it and answers
// with StandInDone.
struct StandInRequest {
    std::uint32_t sessionId = 0;
    std::uint32_t action = 0;
    int endsSinceLimit = 0;

    bool operator==(const StandInRequest&) const = default;
};

// The sessions to guard when the service starts: every listed session other than session 0
// (services) with a logged-on user (HasLoggedOnUser), and the active console session when the list does not
// name it at all (under some systems the list comes back empty). consoleSessionId is
// 0xFFFFFFFF when no session is attached to the console.
std::vector<std::uint32_t> SessionsToGuard(const SessionList& list, std::uint32_t consoleSessionId);

// Whether a guard can really have ended by the action "nothing", given the TimeOutAction
// values of computer policy and of the session user's policy as read ("" when missing).
// A policy sets the action by the stored values' rule (two characters or more once
// trimmed; computer policy first); an action set by policy to anything but "nothing"
// rules that end out. The user cannot end the guard (its process grants them no such
// right), so the code is the guard's own; this check stays for code of the user's that
// runs inside the guard (a window hook's library).
bool NothingActionPossible(std::string_view computerPolicyAction,
                           std::string_view userPolicyAction);

// The action (its place in kActions) the service runs in place of the guards: the one a
// policy sets (by the rule of NothingActionPossible), else the one the guards reported.
std::uint32_t StandInAction(std::uint32_t reported, std::string_view computerPolicyAction,
                            std::string_view userPolicyAction);

// What a session-change notification (its SessionChangeCode) means for the guards.
enum class SessionChange {
    kLoggedOn,    // a user logged on: the session must have a guard
    kNeedsGuard,  // a user came back to the session (connect, unlock): it should have one
    kEnded,       // the user logged off: the session has no guard to keep
    kNone,        // locks, disconnects and the rest change nothing
};
SessionChange MeaningOfSessionChange(std::uint32_t eventType);

// What the service reads of a session's settings itself, from what only administrators can
// write (the guards' command line, user and computer policy): the limit the service goes by
// when no guard of the logon has ever reported (every one ended before its first check).
struct FallbackSettings {
    ServiceTime limitMs = 300000;
    ServiceTime warningMs = 60000;
    std::uint32_t action = 0;  // its place in kActions
    bool operator==(const FallbackSettings&) const = default;
};

// What the status view shows of a session the keeper keeps.
struct KeptSession {
    std::uint32_t sessionId = 0;
    bool guardRunning = false;
    // Without a running guard: why, in an administrator's words.
    std::string noGuardReason;
    // The ends of its guards in the last hour: restarts, and replacements of a guard that
    // gave no sign of life (counted among the restarts too).
    int restartsLastHour = 0;
    int replacementsLastHour = 0;
    // The running guard's latest report, and when it was read.
    std::optional<GuardReport> report;
    ServiceTime reportedAt = 0;
    bool operator==(const KeptSession&) const = default;
};

// Decides, for every session, when a guard is to be started, which guard is to be ended
// for giving no sign of life, and which entries say so: the portable half of the service,
// fed with events and the time, and asked what to do and how long to sleep.
class GuardKeeper {
public:
    explicit GuardKeeper(KeeperTimings timings = {});

    const KeeperTimings& Timings() const { return timings_; }

    // A user logged on (or the session was found at the service's start): asks for a start
    // now, unless a guard of the keeper's runs there or a start is already due. A new logon
    // ends a "nothing" of the session's earlier user and counts as the session's first guard.
    void SessionLoggedOn(std::uint32_t sessionId, ServiceTime now);

    // A user came back to the session: as a logon, except that a guard that ran the
    // "nothing" action stays ended.
    void SessionNeedsGuard(std::uint32_t sessionId, ServiceTime now);

    // The session's user logged off: forget it (an end of its guard is then unknown). The
    // notes: the summary of ends not yet written, and the end of a stretch without a guard
    // that an entry began.
    std::vector<KeeperNote> SessionEnded(std::uint32_t sessionId, ServiceTime now);

    // The machine's sessions as listed at the service's start, or again when ListDue asks:
    // a start for each of SessionsToGuard that the keeper does not keep yet (a kept one's
    // own events decide, so a guard that ran "nothing" stays ended). A list that failed is
    // asked for again, after relistDelay the first time and a longest wait after each
    // further failure, until one works; only the first failure of a run has a note.
    std::vector<KeeperNote> SessionsListed(const SessionList& list, std::uint32_t consoleSessionId,
                                           ServiceTime now);

    // True when the sessions are to be listed again (answered with SessionsListed).
    bool ListDue(ServiceTime now) const { return listDueAt_ && *listDueAt_ <= now; }

    // The starts that are due, each handed out once; the caller answers each with StartDone.
    std::vector<StartRequest> TakeDueStarts(ServiceTime now);

    // The result of a start that TakeDueStarts asked for. A start that keeps failing has one
    // note, for its first failure. A start that finds no user forgets the session only when
    // the session's state says nobody is logged on (UserMayBeLoggedOn): else the user's
    // token was refused while the user is there, a failure as any other. Forgetting a session whose stretch without a guard an entry
    // began ends it with a note, as a log-off does.
    std::vector<KeeperNote> StartDone(std::uint32_t sessionId, const StartResult& result,
                                      ServiceTime now);

    // The keeper's guard in the session ended with exitCode. nothingPossible: see
    // NothingActionPossible; when false, the code of the action "nothing" counts as an
    // ordinary end and the guard is started again. The notes of an end that is restarted
    // come with its restart (StartDone).
    std::vector<KeeperNote> GuardEnded(std::uint32_t sessionId, std::uint32_t exitCode,
                                       ServiceTime now, bool nothingPossible = true);

    // The sessions whose guard's sign of life is due (every half wait, the first after the
    // start allowance): the caller looks whether one came since the last look and answers
    // each with SignLooked.
    std::vector<std::uint32_t> SignsDue(ServiceTime now) const;

    // Also the sessions whose guard's announced check is past its grace (see checkGrace).
    // The caller reads the guard's report (Reported), asks CheckLooked, and when that
    // does not end the guard and SignLookDue says so, looks for the sign (SignLooked).
    //
    // Whether the guard gave a sign since the last look. True when it has been silent for
    // silentLooks looks: the caller ends it and answers with EndTried (its end then
    // arrives through GuardEnded and it is replaced).
    bool SignLooked(std::uint32_t sessionId, bool gaveSign, ServiceTime now);
    bool SignLookDue(std::uint32_t sessionId, ServiceTime now) const;

    // A look after the check the guard announced, its report read just before. True when
    // that check has not come and it was to show the warning or came while it is up (or
    // later): the guard is silent at once and the caller ends it. Before a guard's first
    // report it is looked for every checkGrace.
    bool CheckLooked(std::uint32_t sessionId, ServiceTime now);

    // The running guard's report as read now (at each look, and before its end is handed
    // on): its facts go to the next guard, and its times to the looks and the stand-in. A
    // report without a new check changes nothing.
    void Reported(std::uint32_t sessionId, const GuardReport& report, ServiceTime now);

    // The stand-ins that are due, each handed out once; answered with StandInDone.
    std::vector<StandInRequest> TakeDueStandIns(ServiceTime now);
    // failure: the call that failed and its error; empty when it was made.
    std::vector<KeeperNote> StandInDone(const StandInRequest& request, StandInCall call,
                                        const std::string& reason,
                                        const std::optional<CallFailure>& failure,
                                        ServiceTime now);

    // The sessions whose silent guard is to be ended again: the end failed, or it was
    // asked for an end retry ago and has not come. The caller answers each with EndTried.
    std::vector<std::uint32_t> EndsDue(ServiceTime now) const;

    // The outcome of ending a silent guard: ended, or the call that failed and its error.
    // Either way the next try is due an end retry later unless the end comes first; the
    // first failure of a run has a note.
    std::vector<KeeperNote> EndTried(std::uint32_t sessionId, bool ended,
                                     const std::string& failedStep, std::uint32_t error,
                                     ServiceTime now);

    // The summaries whose period is over.
    std::vector<KeeperNote> TakeDueSummaries(ServiceTime now);

    // How long the service may sleep before something is due (a start, a look for a sign
    // of life, a summary, a list of the sessions); empty when nothing is (sleep until an
    // event).
    std::optional<ServiceTime> TimeUntilNextDue(ServiceTime now) const;

    // The session's settings as the service reads them (FallbackSettings), given before
    // each start. Where no guard of the logon has reported and they keep ending (the minute's
    // alarm), the idle period is taken to have begun at the logon's first guard, with these
    // settings, and the service acts itself once their limit and warning have passed.
    void SetFallback(std::uint32_t sessionId, const FallbackSettings& fallback);
    // True until a guard of the session's logon has reported: only then is a fallback of use.
    bool NeedsFallback(std::uint32_t sessionId) const;

    // Every session it keeps, for the status view.
    std::vector<KeptSession> Kept(ServiceTime now) const;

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
        std::optional<ServiceTime> guardedSince;  // the first guard's start in this logon
        std::optional<GuardEnd> lastEnd;          // the end the next start reports
        std::optional<ServiceTime> unguardedSince;
        bool gapReported = false;  // a note began the present stretch without a guard
        int failedStarts = 0;
        bool nothingRan = false;
        ServiceTime signDue = 0;
        int missedLooks = 0;  // looks in a row that found no sign
        bool ending = false;  // ended for giving no sign of life; its end is awaited
        bool missedCheck = false;  // ended so for a check near the warning that did not come
        ServiceTime endDue = 0;  // while ending: when it is to be ended again
        int failedEnds = 0;      // tries in a row to end it that failed
        // The ends of the present summary period.
        std::optional<ServiceTime> periodStart;
        int endsWithEntry = 0;
        int countedEnds = 0;
        std::map<std::uint32_t, int> countedCodes;
        // The ends of the last hour, oldest first: when, and whether the guard was silent.
        std::vector<std::pair<ServiceTime, bool>> recentEnds;
        // The running guard's latest report (read at reportedAt), and the facts for the
        // next guard.
        ServiceTime reportedAt = 0;
        std::optional<GuardReport> report;
        bool everReported = false;  // a guard of this logon has reported
        std::optional<FallbackSettings> fallback;
        std::optional<IdleFacts> carried;
        // A look due then: after the guard's announced check; checkMatters when that check
        // shows the warning or comes while it is up, so that its silence ends the guard.
        std::optional<ServiceTime> checkLookAt;
        bool checkMatters = false;
        // The stand-in for the idle period that began at standInPeriod.
        std::uint64_t standInPeriod = 0;
        std::optional<ServiceTime> standInAt;
        std::uint64_t limitAt = 0;
        std::uint32_t action = 0;
        bool actionSeen = false;
        int endsSinceLimit = 0;
        bool standInTaken = false;  // handed out, awaiting StandInDone
        // The ends of the present alarm period.
        std::optional<ServiceTime> alarmStart;
        int alarmEnds = 0;
        bool alarmWritten = false;
        std::map<std::uint32_t, int> alarmCodes;
    };

    void Schedule(Session& session, StartReason reason, ServiceTime at);
    // Forgets the session; the notes of SessionEnded.
    std::vector<KeeperNote> Forget(std::map<std::uint32_t, Session>::iterator found,
                                   ServiceTime now);
    // Counts an end in the summary period; false when it is to be counted in the summary.
    bool EndGetsEntry(std::uint32_t sessionId, Session& session, std::uint32_t exitCode,
                      ServiceTime now, std::vector<KeeperNote>& notes);
    static std::optional<KeeperNote> Summary(std::uint32_t sessionId, Session& session);
    void CountForAlarm(std::uint32_t sessionId, Session& session, std::uint32_t exitCode,
                       ServiceTime now, std::vector<KeeperNote>& notes);
    // Guards that keep ending before any of them reported: the fallback's limit from the
    // logon's first guard (see SetFallback).
    void FallBackWithoutReports(Session& session, ServiceTime now) const;

    KeeperTimings timings_;
    std::map<std::uint32_t, Session> sessions_;
    std::optional<ServiceTime> listDueAt_;  // when the sessions are to be listed again
    int failedLists_ = 0;                   // lists in a row that failed
};

}  // namespace dozewarden
