#include "service/GuardKeeper.h"

#include <algorithm>

#include "session/ActionTable.h"
#include "session/SessionChangeCodes.h"
#include "text/Text.h"
#include "startup/ExitCodes.h"

namespace dozewarden {

namespace {

// The span of the status view's counts of ends.
constexpr ServiceTime kStatusHour = 3600000;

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
        if (session.id == 0 || !HasLoggedOnUser(session)) continue;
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

std::uint32_t StandInAction(std::uint32_t reported, std::string_view computerPolicyAction,
                            std::string_view userPolicyAction) {
    for (const std::string_view action : {computerPolicyAction, userPolicyAction}) {
        const std::string trimmed = Trim(action);
        if (CharacterCount(trimmed) <= 1) continue;
        const ActionDefinition* found = FindAction(trimmed);
        return found != nullptr ? static_cast<std::uint32_t>(found - kActions.data()) : reported;
    }
    return reported;
}

SessionChange MeaningOfSessionChange(std::uint32_t eventType) {
    if (eventType == CodeNumber(SessionChangeCode::kLogon)) return SessionChange::kLoggedOn;
    if (SomeoneArrived(eventType)) return SessionChange::kNeedsGuard;
    if (eventType == CodeNumber(SessionChangeCode::kLogoff)) return SessionChange::kEnded;
    return SessionChange::kNone;
}

StandInDecision StandInFor(std::uint32_t action, std::uint32_t sessionId, const SessionList& list) {
    if (action >= kActions.size()) return {};
    const ActionDefinition& definition = kActions[action];
    switch (definition.call) {
        case SessionCall::kLock:
        case SessionCall::kDisconnect:
            return {StandInCall::kDisconnect, {}};
        case SessionCall::kEndProgram:
            return {};
        case SessionCall::kExitWindows:
            break;
    }
    if (definition.exitOption != kExitReboot && definition.exitOption != kExitShutdown) {
        return {StandInCall::kLogOff, {}};
    }
    MachineEndingDecision decision = DecideMachineEnding(sessionId, list);
    if (decision.verdict == MachineEnding::kLogOffInstead) {
        return {StandInCall::kLogOff, std::move(decision.reason)};
    }
    return {definition.exitOption == kExitReboot ? StandInCall::kReboot : StandInCall::kShutDown,
            {}};
}

std::string_view StandInCallName(StandInCall call) {
    switch (call) {
        case StandInCall::kDisconnect:
            return "WTSDisconnectSession";
        case StandInCall::kLogOff:
            return "WTSLogoffSession";
        case StandInCall::kReboot:
        case StandInCall::kShutDown:
            return "InitiateSystemShutdownExW";
        case StandInCall::kNone:
            break;
    }
    return "";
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
        session.carried.reset();
        session.standInAt.reset();
        session.limitAt = 0;
        session.endsSinceLimit = 0;
        session.actionSeen = false;
        session.everReported = false;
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
                           session.lastEnd && session.lastEnd->counted,
                           session.guardedSince ? session.carried : std::nullopt});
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
            session.report.reset();
            // The first report is looked for soon after the start.
            session.checkLookAt = now + timings_.checkGrace;
            session.checkMatters = false;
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
    end.missedCheck = session.ending && session.missedCheck;
    session.ending = false;
    session.missedCheck = false;
    session.failedEnds = 0;
    session.unguardedSince = now;
    session.report.reset();
    session.checkLookAt.reset();
    if (session.limitAt != 0 && static_cast<std::uint64_t>(now) >= session.limitAt) {
        ++session.endsSinceLimit;
    }
    CountForAlarm(sessionId, session, exitCode, now, notes);
    FallBackWithoutReports(session, now);
    // Every end but that of the action "nothing" brings a restart.
    if (exitCode != kExitCodeEndedByAction || end.silent || !nothingPossible) {
        session.recentEnds.emplace_back(now, end.silent);
    }
    std::erase_if(session.recentEnds,
                  [now](const auto& ended) { return now - ended.first > kStatusHour; });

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
        if (session.phase == Phase::kRunning && !session.ending &&
            (session.signDue <= now || (session.checkLookAt && *session.checkLookAt <= now))) {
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

bool GuardKeeper::SignLookDue(std::uint32_t sessionId, ServiceTime now) const {
    const auto found = sessions_.find(sessionId);
    return found != sessions_.end() && found->second.phase == Phase::kRunning &&
           !found->second.ending && found->second.signDue <= now;
}

bool GuardKeeper::CheckLooked(std::uint32_t sessionId, ServiceTime now) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kRunning ||
        found->second.ending) {
        return false;
    }
    Session& session = found->second;
    // Reported moved the look on when the announced check came.
    if (!session.checkLookAt || *session.checkLookAt > now) return false;
    if (session.checkMatters) {
        session.ending = true;
        session.missedCheck = true;
        // Until EndTried: a caller that never answers still has the end tried again.
        session.endDue = now + timings_.endRetry;
        return true;
    }
    // A check far from the warning may come late; the looks for the sign decide then.
    session.checkLookAt.reset();
    if (!session.report && now - session.startedAt < 3 * timings_.checkGrace) {
        session.checkLookAt = now + timings_.checkGrace;
    }
    return false;
}

void GuardKeeper::Reported(std::uint32_t sessionId, const GuardReport& report, ServiceTime now) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.phase != Phase::kRunning) return;
    Session& session = found->second;
    if (session.report && report.checks <= session.report->checks) return;
    session.report = report;
    session.reportedAt = now;
    session.everReported = true;
    session.carried = report.facts;
    if (report.facts.periodInput != session.standInPeriod) {
        session.standInPeriod = report.facts.periodInput;
        session.actionSeen = false;
        session.endsSinceLimit = 0;
        session.standInTaken = false;
    }
    session.actionSeen = session.actionSeen || report.actionTaken;
    if (report.limitAt != 0) {
        session.limitAt = report.limitAt;
        session.action = report.action;
        session.standInAt = static_cast<ServiceTime>(report.limitAt + report.warningMs);
    } else if (!report.actionTaken) {
        // Nothing brings the action now (exempt, held, not counting yet).
        session.limitAt = 0;
        session.standInAt.reset();
    }
    // The service looks after each announced check (a guard cannot put it off past the
    // longest wait); where the check shows the warning or comes while it is up, its
    // silence ends the guard at once.
    const auto nextCheck = static_cast<ServiceTime>(
        std::min<std::uint64_t>(report.nextCheckAt,
                                static_cast<std::uint64_t>(now + timings_.longestWait)));
    session.checkLookAt = nextCheck + timings_.checkGrace;
    session.checkMatters =
        report.warningAt != 0 &&
        static_cast<std::uint64_t>(nextCheck + timings_.checkGrace) >= report.warningAt;
}

std::vector<StandInRequest> GuardKeeper::TakeDueStandIns(ServiceTime now) {
    std::vector<StandInRequest> due;
    for (auto& [id, session] : sessions_) {
        if (session.standInAt && *session.standInAt <= now && !session.actionSeen &&
            !session.standInTaken && session.endsSinceLimit > 0 && !session.nothingRan) {
            session.standInTaken = true;
            due.push_back({id, session.action, session.endsSinceLimit});
        }
    }
    return due;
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

std::vector<KeeperNote> GuardKeeper::StandInDone(const StandInRequest& request, StandInCall call,
                                                 const std::string& reason,
                                                 const std::optional<CallFailure>& failure,
                                                 ServiceTime now) {
    std::vector<KeeperNote> notes;
    const auto found = sessions_.find(request.sessionId);
    if (found == sessions_.end()) return notes;
    Session& session = found->second;
    session.standInTaken = false;
    KeeperNote note = Note(failure ? NoteKind::kStandInFailed : NoteKind::kStoodIn,
                           request.sessionId);
    note.action = request.action;
    note.ends = request.endsSinceLimit;
    note.call = std::string(StandInCallName(call));
    note.reason = reason;
    if (failure) {
        note.failedStep = failure->call;
        note.error = failure->error;
        session.standInAt = now + timings_.standInRetry;
    } else {
        // Once for the idle period: it is the guards' again.
        session.actionSeen = true;
        session.standInAt.reset();
    }
    if (call != StandInCall::kNone) notes.push_back(std::move(note));
    return notes;
}

void GuardKeeper::CountForAlarm(std::uint32_t sessionId, Session& session,
                                std::uint32_t exitCode, ServiceTime now,
                                std::vector<KeeperNote>& notes) {
    if (session.alarmStart && now - *session.alarmStart >= timings_.alarmPeriod) {
        session.alarmStart.reset();
    }
    if (!session.alarmStart) {
        session.alarmStart = now;
        session.alarmEnds = 0;
        session.alarmWritten = false;
        session.alarmCodes.clear();
    }
    ++session.alarmEnds;
    ++session.alarmCodes[exitCode];
    if (session.alarmEnds >= timings_.alarmEnds && !session.alarmWritten) {
        session.alarmWritten = true;
        KeeperNote& note = notes.emplace_back(Note(NoteKind::kEndsAlarm, sessionId));
        note.ends = session.alarmEnds;
        note.codes = session.alarmCodes;
    }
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
            if (session.ending) {
                consider(session.endDue);
            } else {
                consider(session.signDue);
                if (session.checkLookAt) consider(*session.checkLookAt);
            }
        }
        if (session.standInAt && !session.actionSeen && !session.standInTaken &&
            session.endsSinceLimit > 0) {
            consider(*session.standInAt);
        }
        if (session.countedEnds > 0 && session.periodStart) {
            consider(*session.periodStart + timings_.summaryPeriod);
        }
    }
    return next;
}

void GuardKeeper::SetFallback(std::uint32_t sessionId, const FallbackSettings& fallback) {
    const auto found = sessions_.find(sessionId);
    if (found != sessions_.end()) found->second.fallback = fallback;
}

bool GuardKeeper::NeedsFallback(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found != sessions_.end() && !found->second.everReported;
}

void GuardKeeper::FallBackWithoutReports(Session& session, ServiceTime now) const {
    if (session.everReported || !session.fallback || !session.guardedSince ||
        session.limitAt != 0 || session.alarmEnds < timings_.alarmEnds) {
        return;
    }
    const FallbackSettings& fallback = *session.fallback;
    const ServiceTime limitAt = *session.guardedSince + std::max<ServiceTime>(fallback.limitMs, 0);
    session.limitAt = static_cast<std::uint64_t>(std::max<ServiceTime>(limitAt, 1));
    session.action = fallback.action;
    session.standInAt = limitAt + std::max<ServiceTime>(fallback.warningMs, 0);
    if (static_cast<std::uint64_t>(now) >= session.limitAt) ++session.endsSinceLimit;
}

std::vector<KeptSession> GuardKeeper::Kept(ServiceTime now) const {
    std::vector<KeptSession> kept;
    for (const auto& [sessionId, session] : sessions_) {
        KeptSession shown;
        shown.sessionId = sessionId;
        shown.guardRunning = session.phase == Phase::kRunning;
        switch (session.phase) {
            case Phase::kRunning: break;
            case Phase::kStarting: shown.noGuardReason = "a guard is being started"; break;
            case Phase::kDue:
                shown.noGuardReason = session.reason == StartReason::kRetry
                                          ? "a start failed; it is tried again"
                                          : "a guard starts in a moment";
                break;
            case Phase::kIdle:
                shown.noGuardReason = session.nothingRan
                                          ? "the action nothing ran: no guard until the next logon"
                                          : "none is needed now";
                break;
        }
        for (const auto& [at, silent] : session.recentEnds) {
            if (now - at > kStatusHour) continue;
            ++shown.restartsLastHour;
            if (silent) ++shown.replacementsLastHour;
        }
        if (shown.guardRunning) {
            shown.report = session.report;
            shown.reportedAt = session.reportedAt;
        }
        kept.push_back(std::move(shown));
    }
    return kept;
}

bool GuardKeeper::HasRunningGuard(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found != sessions_.end() && found->second.phase == Phase::kRunning;
}

}  // namespace dozewarden
