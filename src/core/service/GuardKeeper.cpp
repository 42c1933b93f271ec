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

KeeperNote Note(NoteKind kind, std::uint32_t sessionId) {
    KeeperNote note;
    note.kind = kind;
    note.sessionId = sessionId;
    return note;
}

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

bool UserMayBeLoggedOn(const SessionStateQuery& query) {
    if (!query.state) return !query.noSuchSession;
    switch (*query.state) {
        case SessionState::kActive:
        case SessionState::kDisconnected:
        case SessionState::kShadow:
        case SessionState::kUnknown:
            return true;
        default:
            return false;
    }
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
    session.failedStarts = 0;
    if (session.phase == Phase::kIdle) {
        // A new logon: its first guard counts from its own start.
        session.guardedSince.reset();
        session.lastEnd.reset();
        Schedule(session, StartReason::kNewSession, now);
    }
}

void GuardKeeper::SessionNeedsGuard(std::uint32_t sessionId, ServiceTime now) {
    Session& session = sessions_[sessionId];
    if (session.phase == Phase::kIdle && !session.nothingRan) {
        Schedule(session, StartReason::kNewSession, now);
    }
}

std::optional<KeeperNote> GuardKeeper::Summary(std::uint32_t sessionId, Session& session) {
    std::optional<KeeperNote> note;
    if (session.countedEnds > 0) {
        note = Note(NoteKind::kEndsSummary, sessionId);
        note->ends = session.countedEnds;
        note->codes = session.countedCodes;
    }
    session.periodStart.reset();
    session.endsWithEntry = 0;
    session.countedEnds = 0;
    session.countedCodes.clear();
    return note;
}

std::vector<KeeperNote> GuardKeeper::Forget(std::map<std::uint32_t, Session>::iterator found,
                                            ServiceTime now) {
    std::vector<KeeperNote> notes;
    const std::uint32_t sessionId = found->first;
    Session& session = found->second;
    if (auto summary = Summary(sessionId, session)) notes.push_back(std::move(*summary));
    if (session.gapReported && session.unguardedSince) {
        notes.push_back(Note(NoteKind::kLoggedOffUnguarded, sessionId));
        notes.back().unguardedFor = now - *session.unguardedSince;
    }
    sessions_.erase(found);
    return notes;
}

std::vector<KeeperNote> GuardKeeper::SessionEnded(std::uint32_t sessionId, ServiceTime now) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end()) return {};
    return Forget(found, now);
}

std::vector<KeeperNote> GuardKeeper::SessionsListed(const SessionList& list,
                                                    std::uint32_t consoleSessionId,
                                                    ServiceTime now) {
    std::vector<KeeperNote> notes;
    for (const std::uint32_t sessionId : SessionsToGuard(list, consoleSessionId)) {
        if (!sessions_.contains(sessionId)) SessionLoggedOn(sessionId, now);
    }
    if (list.listed) {
        listDueAt_.reset();
        failedLists_ = 0;
        return notes;
    }
    ++failedLists_;
    listDueAt_ = now + (failedLists_ == 1 ? timings_.relistDelay : timings_.longestWait);
    if (failedLists_ == 1) {
        KeeperNote& note = notes.emplace_back(Note(NoteKind::kSessionsUnlisted, 0));
        note.failedStep = "WTSEnumerateSessionsW";  // the call that makes a SessionList
        note.error = list.error;
        for (const auto& [id, session] : sessions_) note.sessions.push_back(id);
    }
    return notes;
}

std::vector<StartRequest> GuardKeeper::TakeDueStarts(ServiceTime now) {
    std::vector<StartRequest> due;
    for (auto& [id, session] : sessions_) {
        if (session.phase == Phase::kDue && session.dueAt <= now) {
            session.phase = Phase::kStarting;
            due.push_back({id, session.reason, session.guardedSince,
                           session.lastEnd && session.lastEnd->counted});
        }
    }
    return due;
}

std::vector<KeeperNote> GuardKeeper::StartDone(std::uint32_t sessionId, const StartResult& result,
                                               ServiceTime now) {
    std::vector<KeeperNote> notes;
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kStarting) return notes;
    Session& session = found->second;
    switch (result.outcome) {
        case StartOutcome::kStarted: {
            KeeperNote note = Note(NoteKind::kGuardStarted, sessionId);
            note.processId = result.processId;
            if (session.gapReported) {
                note.kind = NoteKind::kGuardBack;
                note.unguardedFor = now - session.unguardedSince.value_or(now);
                notes.push_back(note);
            } else if (session.lastEnd && !session.lastEnd->counted) {
                note.kind =
                    session.lastEnd->silent ? NoteKind::kGuardReplaced : NoteKind::kGuardRestarted;
                note.end = session.lastEnd;
                notes.push_back(note);
            } else if (!session.lastEnd) {
                notes.push_back(note);
            }
            session.phase = Phase::kRunning;
            session.startedAt = now;
            session.signDue = now + timings_.startAllowance + timings_.longestWait / 2;
            session.missedLooks = 0;
            session.ending = false;
            session.failedEnds = 0;
            if (!session.guardedSince) session.guardedSince = now;
            session.lastEnd.reset();
            session.unguardedSince.reset();
            session.gapReported = false;
            session.failedStarts = 0;
            return notes;
        }
        case StartOutcome::kNoUser:
            // WTSQueryUserToken may refuse now and then while the user is logged on (also
            // right at the logon). Only the session's state tells that nobody is there: the
            // logon screen, or a user gone whose log-off notice went missing. A state that
            // could not be asked for tells nothing: a failed start, tried again.
            if (!UserMayBeLoggedOn(result.sessionState)) {
                return Forget(found, now);
            }
            break;
        case StartOutcome::kFailed:
            break;
    }
    ++session.failedStarts;
    if (!session.unguardedSince) session.unguardedSince = now;
    Schedule(session, StartReason::kRetry, now + timings_.failedStartRetry);
    if (session.failedStarts == 1 && !session.gapReported) {
        session.gapReported = true;
        KeeperNote& note = notes.emplace_back(Note(NoteKind::kStartFailed, sessionId));
        note.end = session.lastEnd;
        note.failedStep = result.failedStep;
        note.error = result.error;
    }
    return notes;
}

bool GuardKeeper::EndGetsEntry(std::uint32_t sessionId, Session& session, std::uint32_t exitCode,
                               ServiceTime now, std::vector<KeeperNote>& notes) {
    if (session.periodStart && now - *session.periodStart >= timings_.summaryPeriod) {
        if (auto summary = Summary(sessionId, session)) notes.push_back(std::move(*summary));
    }
    if (!session.periodStart) session.periodStart = now;
    if (session.endsWithEntry < timings_.endsWithEntry) {
        ++session.endsWithEntry;
        return true;
    }
    ++session.countedEnds;
    ++session.countedCodes[exitCode];
    return false;
}

std::vector<KeeperNote> GuardKeeper::GuardEnded(std::uint32_t sessionId, std::uint32_t exitCode,
                                                ServiceTime now, bool nothingPossible) {
    std::vector<KeeperNote> notes;
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kRunning) return notes;
    Session& session = found->second;
    GuardEnd end;
    end.exitCode = exitCode;
    end.ranFor = now - session.startedAt;
    end.silent = session.ending;
    session.ending = false;
    session.failedEnds = 0;
    session.unguardedSince = now;

    if (exitCode == kExitCodeEndedByAction && !end.silent) {
        if (nothingPossible) {
            session.phase = Phase::kIdle;
            session.nothingRan = true;
            session.gapReported = true;
            notes.push_back(Note(NoteKind::kNotRestarted, sessionId));
            notes.back().end = end;
            return notes;
        }
        end.forgedNothing = true;
    }
    end.counted = !EndGetsEntry(sessionId, session, exitCode, now, notes);
    session.lastEnd = end;
    Schedule(session, StartReason::kRestart, now + timings_.restartDelay);
    return notes;
}

std::vector<std::uint32_t> GuardKeeper::SignsDue(ServiceTime now) const {
    std::vector<std::uint32_t> due;
    for (const auto& [id, session] : sessions_) {
        if (session.phase == Phase::kRunning && !session.ending && session.signDue <= now) {
            due.push_back(id);
        }
    }
    return due;
}

bool GuardKeeper::SignLooked(std::uint32_t sessionId, bool gaveSign, ServiceTime now) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kRunning ||
        found->second.ending) {
        return false;
    }
    Session& session = found->second;
    session.signDue = now + timings_.longestWait / 2;
    session.missedLooks = gaveSign ? 0 : session.missedLooks + 1;
    if (session.missedLooks < timings_.silentLooks) return false;
    session.ending = true;
    // Until EndTried: a caller that never answers still has the end tried again.
    session.endDue = now + timings_.endRetry;
    return true;
}

std::vector<std::uint32_t> GuardKeeper::EndsDue(ServiceTime now) const {
    std::vector<std::uint32_t> due;
    for (const auto& [id, session] : sessions_) {
        if (session.phase == Phase::kRunning && session.ending && session.endDue <= now) {
            due.push_back(id);
        }
    }
    return due;
}

std::vector<KeeperNote> GuardKeeper::EndTried(std::uint32_t sessionId, bool ended,
                                              const std::string& failedStep, std::uint32_t error,
                                              ServiceTime now) {
    std::vector<KeeperNote> notes;
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kRunning ||
        !found->second.ending) {
        return notes;
    }
    Session& session = found->second;
    session.endDue = now + timings_.endRetry;
    if (ended) {
        session.failedEnds = 0;
        return notes;
    }
    if (++session.failedEnds == 1) {
        KeeperNote& note = notes.emplace_back(Note(NoteKind::kEndFailed, sessionId));
        note.failedStep = failedStep;
        note.error = error;
    }
    return notes;
}

std::vector<KeeperNote> GuardKeeper::TakeDueSummaries(ServiceTime now) {
    std::vector<KeeperNote> notes;
    for (auto& [id, session] : sessions_) {
        if (session.countedEnds > 0 && session.periodStart &&
            now - *session.periodStart >= timings_.summaryPeriod) {
            if (auto summary = Summary(id, session)) notes.push_back(std::move(*summary));
        }
    }
    return notes;
}

std::optional<ServiceTime> GuardKeeper::TimeUntilNextDue(ServiceTime now) const {
    std::optional<ServiceTime> next;
    const auto consider = [&](ServiceTime at) {
        const ServiceTime wait = std::max<ServiceTime>(0, at - now);
        if (!next || wait < *next) next = wait;
    };
    if (listDueAt_) consider(*listDueAt_);
    for (const auto& [id, session] : sessions_) {
        if (session.phase == Phase::kDue) consider(session.dueAt);
        if (session.phase == Phase::kRunning) {
            consider(session.ending ? session.endDue : session.signDue);
        }
        if (session.countedEnds > 0 && session.periodStart) {
            consider(*session.periodStart + timings_.summaryPeriod);
        }
    }
    return next;
}

bool GuardKeeper::HasRunningGuard(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found != sessions_.end() && found->second.phase == Phase::kRunning;
}

}  // namespace dozewarden
