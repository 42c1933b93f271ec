#include "service/ServiceLoop.h"

#include <algorithm>
#include <utility>

#include "entries/GuardTexts.h"
#include "service/AdministeredSettings.h"
#include "service/CleanupTexts.h"
#include "service/GuardIntegrity.h"
#include "service/ServiceEntries.h"
#include "service/ServiceTexts.h"
#include "settings/StoredSettings.h"
#include "startup/ExitCodes.h"

namespace dozewarden {

namespace {

// A policy key's values as the service reads them: the computer's (no SID) or a user's.
class PolicyValues final : public StoredValueReader {
public:
    PolicyValues(CleanupSystem& system, std::vector<std::uint8_t> userSid)
        : system_(system), userSid_(std::move(userSid)) {}
    std::string ReadValue(std::string_view valueName) override {
        return system_.ReadPolicyValue(userSid_, valueName);
    }

private:
    CleanupSystem& system_;
    std::vector<std::uint8_t> userSid_;
};

class NoValues final : public StoredValueReader {
public:
    std::string ReadValue(std::string_view) override { return {}; }
};

std::optional<ServiceTime> Earlier(std::optional<ServiceTime> a, std::optional<ServiceTime> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

std::optional<std::uint32_t> NextWaitMs(std::span<const std::optional<ServiceTime>> dues) {
    std::optional<ServiceTime> next;
    for (const std::optional<ServiceTime>& due : dues) next = Earlier(next, due);
    if (!next) return std::nullopt;
    return static_cast<std::uint32_t>(
        std::clamp<ServiceTime>(*next, 0, static_cast<ServiceTime>(kLongestLoopWaitMs)));
}

ServiceLoop::ServiceLoop(GuardSystem& system, std::string guardCommandLine,
                         KeeperTimings timings, CleanupTimings cleanupTimings)
    : system_(system),
      commandLine_(std::move(guardCommandLine)),
      timings_(timings),
      cleanupTimings_(cleanupTimings),
      keeper_(timings) {}

void ServiceLoop::Write(const std::string& text, std::int32_t type, std::int32_t id) {
    system_.WriteEntry(text, type, id, {});
}

const std::string& ServiceLoop::UserOf(std::uint32_t sessionId) {
    auto user = users_.find(sessionId);
    if (user == users_.end()) {
        user = users_.emplace(sessionId, system_.SessionUserName(sessionId)).first;
    }
    return user->second;
}

// An entry about a session is written as the session's user: Event Viewer's User column
// then names whose session it was.
void ServiceLoop::WriteNotes(const std::vector<KeeperNote>& notes, std::string_view errorText) {
    for (const KeeperNote& note : notes) {
        if (note.kind == NoteKind::kSessionsUnlisted) {
            // About the machine, not one session: written as the service.
            const ServiceEntry entry = ServiceEntryFor(note, {}, timings_, errorText);
            Write(entry.text, entry.entryType, entry.eventId);
            continue;
        }
        const ServiceEntry entry = ServiceEntryFor(note, UserOf(note.sessionId), timings_, errorText);
        system_.WriteEntry(entry.text, entry.entryType, entry.eventId,
                           system_.SessionUserSid(note.sessionId));
    }
}

void ServiceLoop::WriteOnce(bool& written, const std::string& text, std::int32_t id) {
    if (std::exchange(written, true)) return;
    Write(text, kEntryWarning, id);
}

void ServiceLoop::StatusLost(const CallFailure& failure) {
    WriteOnce(statusLostWritten_, StatusUnservedText(failure), kEventStatusUnserved);
}

std::uint32_t ServiceLoop::Failed(const CallFailure& failure) {
    Write(ServiceFailedText(failure.call, failure.error, failure.message), kEntryError,
          kEventServiceFailed);
    return failure.error;
}

void ServiceLoop::Start(ServiceTime now, std::string_view build,
                        const std::optional<CallFailure>& policyUnwatched,
                        const std::optional<CallFailure>& statusUnserved) {
    Write(ServiceStartedText(commandLine_, build), kEntryInformation, kEventServiceStarted);
    cleanup_.emplace(system_, now, cleanupTimings_);
    const SessionList found = system_.ListSessions();
    cleanup_->Start(now, found);
    // Without the watch, the computer policy's values of the service take effect at the
    // next start instead of within a few seconds of a change.
    if (policyUnwatched) {
        Write(PolicyUnwatchedByServiceText(*policyUnwatched), kEntryWarning,
              kEventServiceSettingsWarning);
    }
    // Administrators' `status` asks through the pipe; a failure costs only the view.
    if (statusUnserved) StatusLost(*statusUnserved);
    // Under Wine the list is empty; the console session stands in for it.
    GuardListedSessions(found, now);
}

void ServiceLoop::GuardListedSessions(const SessionList& list, ServiceTime now) {
    WriteNotes(keeper_.SessionsListed(list, system_.ConsoleSessionId(), now),
               list.listed ? std::string() : system_.ErrorText(list.error));
}

void ServiceLoop::SessionChanged(std::uint32_t code, std::uint32_t sessionId, ServiceTime now) {
    switch (MeaningOfSessionChange(code)) {
        case SessionChange::kLoggedOn:
            keeper_.SessionLoggedOn(sessionId, now);
            break;
        case SessionChange::kNeedsGuard:
            keeper_.SessionNeedsGuard(sessionId, now);
            break;
        case SessionChange::kEnded:
            // The session's guard ends with it; its end is no reason to restart.
            WriteNotes(keeper_.SessionEnded(sessionId, now));
            ForgetGuard(sessionId);
            users_.erase(sessionId);
            break;
        case SessionChange::kNone:
            break;
    }
    if (cleanup_) cleanup_->SessionChanged(code, sessionId, now);
}

void ServiceLoop::Resumed(ServiceTime now) {
    if (cleanup_) cleanup_->Resumed(now);
}

void ServiceLoop::PolicyChanged(ServiceTime now) {
    if (cleanup_) cleanup_->PolicyChanged(now);
}

void ServiceLoop::ForgetGuard(std::uint32_t sessionId) {
    const auto found = guards_.find(sessionId);
    if (found == guards_.end()) return;
    system_.ForgetGuard(found->second.guard);
    guards_.erase(found);
}

// Whether the guard of the session can have run the action "nothing": not when computer
// policy, or the user's policy, sets another action.
bool ServiceLoop::NothingPossibleFor(std::uint32_t sessionId) {
    const std::string computer = system_.ReadPolicyValue({}, "TimeOutAction");
    const std::vector<std::uint8_t> sid = system_.SessionUserSid(sessionId);
    const std::string user =
        sid.empty() ? std::string() : system_.ReadPolicyValue(sid, "TimeOutAction");
    return NothingActionPossible(computer, user);
}

FallbackSettings ServiceLoop::AdministeredFallback(std::uint32_t sessionId) {
    const std::vector<std::uint8_t> sid = system_.SessionUserSid(sessionId);
    PolicyValues computerPolicy(system_, {});
    PolicyValues userPolicy(system_, sid);
    NoValues noUserPolicy;
    StoredValueReader& user = sid.empty() ? static_cast<StoredValueReader&>(noUserPolicy)
                                          : static_cast<StoredValueReader&>(userPolicy);
    return FallbackOf(
        AdministeredSettings(ArgumentsAfterProgram(commandLine_), user, computerPolicy));
}

void ServiceLoop::GuardEnded(std::uint32_t sessionId, GuardId guard, ServiceTime now) {
    const auto found = guards_.find(sessionId);
    // An end of a guard already let go of, or of one that a new guard replaced.
    if (found == guards_.end() || found->second.guard != guard) return;
    const std::uint32_t exitCode = system_.GuardExitCode(guard);
    // Its last report goes to the next guard.
    ReadReport(sessionId, guard, now);
    ForgetGuard(sessionId);
    const bool nothingPossible =
        exitCode != kExitCodeEndedByAction || NothingPossibleFor(sessionId);
    WriteNotes(keeper_.GuardEnded(sessionId, exitCode, now, nothingPossible));
}

void ServiceLoop::ReadReport(std::uint32_t sessionId, GuardId guard, ServiceTime now) {
    if (const auto report = system_.ReadGuardReport(guard)) {
        keeper_.Reported(sessionId, *report, now);
    }
}

void ServiceLoop::StartDueGuards(ServiceTime now) {
    for (const StartRequest& request : keeper_.TakeDueStarts(now)) {
        const std::uint32_t sessionId = request.sessionId;
        users_[sessionId] = system_.SessionUserName(sessionId);
        // Read only while no guard of the logon has reported.
        if (keeper_.NeedsFallback(sessionId)) {
            keeper_.SetFallback(sessionId, AdministeredFallback(sessionId));
        }
        GuardChannel channel;
        channel.longestWaitMs = static_cast<std::uint32_t>(timings_.longestWait);
        if (request.guardedSince) {
            channel.guardedSince = static_cast<std::uint64_t>(*request.guardedSince);
        }
        channel.quiet = request.quiet;
        channel.carried = request.carried;
        GuardLaunch launch = system_.StartGuard(sessionId, channel);
        StartResult result;
        result.outcome = launch.outcome;
        result.processId = launch.processId;
        result.failedStep = launch.failedStep;
        result.error = launch.error;
        if (launch.outcome == StartOutcome::kStarted) {
            // The same for every guard of this run: one entry each.
            if (!launch.integrityStep.empty() && !integrityKeptWritten_) {
                WriteOnce(integrityKeptWritten_,
                          GuardIntegrityKeptText({launch.integrityStep, launch.integrityError,
                                                  system_.ErrorText(launch.integrityError)}),
                          kEventGuardIntegrityKept);
            }
            if (!launch.environmentStep.empty() && !environmentKeptWritten_) {
                WriteOnce(environmentKeptWritten_,
                          GuardEnvironmentKeptText({launch.environmentStep,
                                                    launch.environmentError,
                                                    system_.ErrorText(launch.environmentError)}),
                          kEventGuardEnvironmentKept);
            }
            if (launch.unwatched) {
                EndUnwatched(sessionId, launch, now);
                result.outcome = StartOutcome::kFailed;
                result.failedStep = launch.unwatched->call;
                result.error = launch.unwatched->error;
            } else {
                ForgetGuard(sessionId);
                guards_[sessionId] = Running{launch.guard, launch.processId};
            }
        } else if (launch.outcome == StartOutcome::kNoUser) {
            result.sessionState = system_.SessionStateOf(sessionId);
        }
        WriteNotes(keeper_.StartDone(sessionId, result, now),
                   result.outcome == StartOutcome::kStarted ? std::string()
                                                            : system_.ErrorText(result.error));
    }
}

void ServiceLoop::EndUnwatched(std::uint32_t sessionId, const GuardLaunch& launch,
                               ServiceTime now) {
    const std::optional<CallFailure> failure =
        system_.EndGuard(launch.guard, kExitCodeEndedByService);
    if (!failure) {
        system_.ForgetGuard(launch.guard);
        return;
    }
    // It runs on unseen beside the guard that replaces it: an entry, and the end is tried
    // again until it is accepted.
    system_.WriteEntry(GuardUnwatchedUnendedText(sessionId, UserOf(sessionId), launch.processId,
                                                 *launch.unwatched, *failure, timings_.endRetry),
                       kEntryError, kEventGuardUnended, system_.SessionUserSid(sessionId));
    unended_.push_back({launch.guard, sessionId, launch.processId, now + timings_.endRetry});
}

void ServiceLoop::RetryUnended(ServiceTime now) {
    std::erase_if(unended_, [&](Unended& unended) {
        if (unended.retryAt > now) return false;
        if (system_.EndGuard(unended.guard, kExitCodeEndedByService)) {
            unended.retryAt = now + timings_.endRetry;
            return false;
        }
        system_.ForgetGuard(unended.guard);
        return true;
    });
}

void ServiceLoop::LookAtGuards(ServiceTime now) {
    for (const std::uint32_t sessionId : keeper_.SignsDue(now)) {
        const auto found = guards_.find(sessionId);
        if (found == guards_.end()) continue;
        const GuardId guard = found->second.guard;
        ReadReport(sessionId, guard, now);
        bool silent = keeper_.CheckLooked(sessionId, now);
        if (!silent && keeper_.SignLookDue(sessionId, now)) {
            silent = keeper_.SignLooked(sessionId, system_.TakeSignOfLife(guard), now);
        }
        if (silent) EndSilentGuard(sessionId, now);
    }
    // Silent guards that could not be ended, or whose end has not come.
    for (const std::uint32_t sessionId : keeper_.EndsDue(now)) EndSilentGuard(sessionId, now);
    WriteNotes(keeper_.TakeDueSummaries(now));
}

void ServiceLoop::EndSilentGuard(std::uint32_t sessionId, ServiceTime now) {
    const auto found = guards_.find(sessionId);
    if (found == guards_.end()) return;
    // Its end arrives through the watch on its process, and a new guard follows. A refusal
    // is written and the keeper has it tried again.
    const std::optional<CallFailure> failure =
        system_.EndGuard(found->second.guard, kExitCodeNoSignOfLife);
    WriteNotes(keeper_.EndTried(sessionId, !failure, failure ? failure->call : std::string(),
                                failure ? failure->error : 0, now),
               failure ? failure->message : std::string());
}

void ServiceLoop::StandInForGuards(ServiceTime now) {
    for (const StandInRequest& request : keeper_.TakeDueStandIns(now)) {
        // An action that policy sets is the one the service runs, whatever a guard reported.
        const std::vector<std::uint8_t> sid = system_.SessionUserSid(request.sessionId);
        StandInRequest made = request;
        made.action = StandInAction(
            request.action, system_.ReadPolicyValue({}, "TimeOutAction"),
            sid.empty() ? std::string() : system_.ReadPolicyValue(sid, "TimeOutAction"));
        const StandInDecision decision =
            StandInFor(made.action, made.sessionId, system_.ListSessions());
        std::optional<CallFailure> failure;
        switch (decision.call) {
            case StandInCall::kDisconnect:
                failure = system_.DisconnectSession(made.sessionId);
                break;
            case StandInCall::kLogOff:
                failure = system_.LogOffSession(made.sessionId);
                break;
            case StandInCall::kReboot:
            case StandInCall::kShutDown:
                failure = system_.ShutDown(decision.call == StandInCall::kReboot);
                break;
            case StandInCall::kNone:
                break;
        }
        WriteNotes(keeper_.StandInDone(made, decision.call, decision.reason, failure, now),
                   failure ? system_.ErrorText(failure->error) : std::string());
    }
}

std::optional<ServiceTime> ServiceLoop::Turn(ServiceTime now) {
    // After a list that failed: the sessions that no notification names yet.
    if (keeper_.ListDue(now)) GuardListedSessions(system_.ListSessions(), now);
    LookAtGuards(now);
    StandInForGuards(now);
    StartDueGuards(now);
    RetryUnended(now);
    std::optional<ServiceTime> next = keeper_.TimeUntilNextDue(now);
    if (cleanup_) {
        cleanup_->Check(now, !guards_.empty() || keeper_.KeepsAnySession());
        next = Earlier(next, cleanup_->TimeUntilNext(now));
    }
    for (const Unended& unended : unended_) {
        next = Earlier(next, std::max<ServiceTime>(0, unended.retryAt - now));
    }
    return next;
}

ServiceStatus ServiceLoop::Status(ServiceTime now) {
    ServiceStatus status;
    // The reports as the guards last wrote them, not as the last look read them.
    for (const auto& [sessionId, running] : guards_) ReadReport(sessionId, running.guard, now);
    for (const KeptSession& kept : keeper_.Kept(now)) {
        SessionStatus shown = StatusOfKept(kept, now);
        if (const auto user = users_.find(kept.sessionId); user != users_.end()) {
            shown.user = user->second;
        }
        if (const auto state = system_.SessionStateOf(kept.sessionId).state) {
            shown.state = std::string(SessionStateWord(*state));
        }
        if (const auto running = guards_.find(kept.sessionId); running != guards_.end()) {
            shown.guardProcessId = running->second.processId;
            shown.guardStarted = system_.GuardStartTime(running->second.guard);
        }
        status.sessions.push_back(std::move(shown));
    }
    return status;
}

std::size_t ServiceLoop::Stop() {
    // The guards belong to the service: stopping it (by an administrator, or to replace
    // the files in an upgrade) ends them, and the next start of the service starts new ones.
    std::size_t ended = 0;
    for (const auto& [sessionId, running] : guards_) {
        if (const auto failure = system_.EndGuard(running.guard, kExitCodeEndedByService)) {
            system_.WriteEntry(GuardLeftRunningText(sessionId, UserOf(sessionId),
                                                    running.processId, *failure),
                               kEntryError, kEventGuardUnended, system_.SessionUserSid(sessionId));
        } else {
            ++ended;
        }
        system_.ForgetGuard(running.guard);
    }
    guards_.clear();
    for (const Unended& unended : unended_) {
        if (const auto failure = system_.EndGuard(unended.guard, kExitCodeEndedByService)) {
            system_.WriteEntry(GuardLeftRunningText(unended.sessionId, UserOf(unended.sessionId),
                                                    unended.processId, *failure),
                               kEntryError, kEventGuardUnended,
                               system_.SessionUserSid(unended.sessionId));
        }
        system_.ForgetGuard(unended.guard);
    }
    unended_.clear();
    Write(ServiceStoppingText(ended), kEntryInformation, kEventServiceStopping);
    cleanup_.reset();
    return ended;
}

}  // namespace dozewarden
