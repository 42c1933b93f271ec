#include "service/GuardKeeper.h"

#include <algorithm>

#include "settings/Text.h"
#include "startup/ExitCodes.h"

namespace dozewarden {

namespace {

bool CanHaveUser(SessionState state) {
    switch (state) {
        case SessionState::kListen:
        case SessionState::kDown:
        case SessionState::kInit:
        case SessionState::kReset:
            return false;
        default:
            return true;
    }
}

constexpr std::uint32_t kNoConsoleSession = 0xFFFFFFFFU;

}  // namespace

std::vector<std::uint32_t> SessionsToGuard(const SessionList& list,
                                           std::uint32_t consoleSessionId) {
    std::vector<std::uint32_t> ids;
    bool consoleListed = false;
    for (const SessionInfo& session : list.sessions) {
        if (session.id == consoleSessionId) consoleListed = true;
        if (session.id == 0 || session.userName.empty() || !CanHaveUser(session.state)) continue;
        if (std::find(ids.begin(), ids.end(), session.id) == ids.end()) ids.push_back(session.id);
    }
    if (!consoleListed && consoleSessionId != kNoConsoleSession && consoleSessionId != 0) {
        ids.push_back(consoleSessionId);
    }
    return ids;
}

bool NothingActionPossible(std::string_view computerPolicyAction,
                           std::string_view userPolicyAction) {
    for (const std::string_view action : {computerPolicyAction, userPolicyAction}) {
        const std::string trimmed = Trim(action);
        if (CharacterCount(trimmed) > 1) return trimmed == "nothing";
    }
    return true;
}

SessionChange MeaningOfSessionChange(std::uint32_t eventType) {
    // The WTS_* codes of SERVICE_CONTROL_SESSIONCHANGE.
    switch (eventType) {
        case 5:  // WTS_SESSION_LOGON
            return SessionChange::kLoggedOn;
        case 1:  // WTS_CONSOLE_CONNECT
        case 3:  // WTS_REMOTE_CONNECT
        case 8:  // WTS_SESSION_UNLOCK
            return SessionChange::kNeedsGuard;
        case 6:  // WTS_SESSION_LOGOFF
            return SessionChange::kEnded;
        default:
            return SessionChange::kNone;
    }
}

GuardKeeper::GuardKeeper(KeeperTimings timings) : timings_(timings) {}

void GuardKeeper::Schedule(Session& session, StartReason reason, ServiceTime at) {
    session.phase = Phase::kDue;
    session.reason = reason;
    session.dueAt = at;
}

void GuardKeeper::SessionLoggedOn(std::uint32_t sessionId, ServiceTime now) {
    Session& session = sessions_[sessionId];
    session.nothingRan = false;
    session.slowed = false;
    session.quickExits = 0;
    session.failedStarts = 0;
    if (session.phase == Phase::kIdle) Schedule(session, StartReason::kNewSession, now);
}

void GuardKeeper::SessionNeedsGuard(std::uint32_t sessionId, ServiceTime now) {
    Session& session = sessions_[sessionId];
    if (session.phase == Phase::kIdle && !session.nothingRan) {
        Schedule(session, StartReason::kNewSession, now);
    }
}

void GuardKeeper::SessionEnded(std::uint32_t sessionId) { sessions_.erase(sessionId); }

bool GuardKeeper::StartDone(std::uint32_t sessionId, StartOutcome outcome, ServiceTime now) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kStarting) return false;
    Session& session = found->second;
    switch (outcome) {
        case StartOutcome::kStarted:
            session.phase = Phase::kRunning;
            session.startedAt = now;
            session.failedStarts = 0;
            return false;
        case StartOutcome::kNoUser:
            sessions_.erase(found);
            return false;
        case StartOutcome::kFailed:
            break;
    }
    ++session.failedStarts;
    Schedule(session, StartReason::kRetry,
             now + (session.slowed ? timings_.slowRestartDelay : timings_.failedStartRetry));
    return session.failedStarts == 1;
}

ExitDecision GuardKeeper::GuardEnded(std::uint32_t sessionId, std::uint32_t exitCode,
                                     ServiceTime now, bool nothingPossible) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kRunning) return {};
    Session& session = found->second;
    ExitDecision decision;
    decision.ranFor = now - session.startedAt;
    decision.report = true;

    if (exitCode == kExitCodeEndedByAction && !nothingPossible) {
        decision.forgedNothing = true;
    } else if (exitCode == kExitCodeEndedByAction) {
        session.phase = Phase::kIdle;
        session.nothingRan = true;
        decision.verdict = ExitVerdict::kNotRestarted;
        return decision;
    }
    if (exitCode == kExitCodeAlreadyRunning) {
        // Not a quick end of the keeper's guard: the session is guarded by someone else's.
        decision.report = session.otherGuardRetry == 0;
        session.otherGuardRetry =
            session.otherGuardRetry == 0
                ? timings_.otherGuardFirstRetry
                : std::min(session.otherGuardRetry * 2, timings_.otherGuardRetryCap);
        decision.verdict = ExitVerdict::kOtherGuard;
        decision.restartAfter = session.otherGuardRetry;
        Schedule(session, StartReason::kRetry, now + decision.restartAfter);
        return decision;
    }

    session.otherGuardRetry = 0;
    if (decision.ranFor < timings_.quickExit) {
        ++session.quickExits;
    } else {
        session.quickExits = 0;
        session.slowed = false;
    }
    if (session.slowed) {
        decision.verdict = ExitVerdict::kRestartSlowly;
        decision.restartAfter = timings_.slowRestartDelay;
    } else if (session.quickExits >= timings_.quickExitLimit) {
        session.slowed = true;
        decision.verdict = ExitVerdict::kSlowedDown;
        decision.restartAfter = timings_.slowRestartDelay;
    } else {
        decision.verdict = ExitVerdict::kRestart;
        decision.restartAfter = timings_.restartDelay;
    }
    Schedule(session, StartReason::kRestart, now + decision.restartAfter);
    return decision;
}

std::vector<StartRequest> GuardKeeper::TakeDueStarts(ServiceTime now) {
    std::vector<StartRequest> due;
    for (auto& [id, session] : sessions_) {
        if (session.phase == Phase::kDue && session.dueAt <= now) {
            session.phase = Phase::kStarting;
            due.push_back({id, session.reason});
        }
    }
    return due;
}

std::optional<ServiceTime> GuardKeeper::TimeUntilNextStart(ServiceTime now) const {
    std::optional<ServiceTime> next;
    for (const auto& [id, session] : sessions_) {
        if (session.phase != Phase::kDue) continue;
        const ServiceTime wait = std::max<ServiceTime>(0, session.dueAt - now);
        if (!next || wait < *next) next = wait;
    }
    return next;
}

bool GuardKeeper::HasRunningGuard(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found != sessions_.end() && found->second.phase == Phase::kRunning;
}

}  // namespace dozewarden
