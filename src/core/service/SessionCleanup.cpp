#include "service/SessionCleanup.h"

#include <algorithm>

#include "entries/GuardTexts.h"
#include "service/CleanupTexts.h"
#include "session/SessionChangeCodes.h"

namespace dozewarden {

namespace {

// One policy key read through the system, as the settings readers read theirs.
class PolicyReader final : public StoredValueReader {
public:
    PolicyReader(CleanupSystem& system, const std::vector<std::uint8_t>& userSid)
        : system_(system), userSid_(userSid) {}
    std::string ReadValue(std::string_view valueName) override {
        return system_.ReadPolicyValue(userSid_, valueName);
    }

private:
    CleanupSystem& system_;
    const std::vector<std::uint8_t>& userSid_;
};

std::optional<std::string> FailureKey(const std::optional<CallFailure>& failure) {
    if (!failure) return std::nullopt;
    return failure->call + " " + std::to_string(failure->error);
}

bool HasUser(const SessionList& list) {
    // A list that cannot be had counts as in use: never act on what is not known.
    if (!list.listed) return true;
    return std::any_of(list.sessions.begin(), list.sessions.end(), HasLoggedOnUser);
}

}  // namespace

SessionCleanup::SessionCleanup(CleanupSystem& system, ServiceTime serviceStart,
                               CleanupTimings timings)
    : system_(system), timings_(timings), noUser_(serviceStart) {}

PolicySeconds SessionCleanup::LimitFor(const std::vector<std::uint8_t>& userSid,
                                       bool warnIfRaised) {
    if (userSid.empty()) return DisconnectedLimit(policy_, nullptr, timings_.leastSeconds);
    PolicyReader user(system_, userSid);
    const PolicySeconds limit = DisconnectedLimit(policy_, &user, timings_.leastSeconds);
    // The computer policy's raised value is in the settings warning; a user's is told as
    // that user, once for each disconnection it applies to (not again before the log-off
    // or its retries).
    if (warnIfRaised && limit.raisedFrom != 0 && limit.source == SettingSource::kUserPolicy) {
        system_.WriteEntry(RaisedDisconnectedText(limit), kEntryWarning,
                           kEventServiceSettingsWarning, userSid);
    }
    return limit;
}

void SessionCleanup::WritePolicy(ServiceSettingsOccasion occasion) {
    system_.WriteEntry(ServiceSettingsText(policy_, occasion), kEntryInformation,
                       kEventServiceSettings, {});
    if (const auto warning = ServiceSettingsWarning(policy_)) {
        system_.WriteEntry(*warning, kEntryWarning, kEventServiceSettingsWarning, {});
    }
}

void SessionCleanup::Start(ServiceTime now, const SessionList& found) {
    const std::vector<std::uint8_t> computer;
    PolicyReader reader(system_, computer);
    policy_ = ReadMachinePolicy(reader, timings_.leastSeconds);
    WritePolicy(ServiceSettingsOccasion::kStart);
    for (const SessionInfo& session : found.sessions) {
        if (session.id == 0 || session.userName.empty() ||
            session.state != SessionState::kDisconnected) {
            continue;
        }
        disconnected_.Disconnected(session.id, now,
                                   LimitFor(system_.SessionUserSid(session.id), true).Milliseconds());
    }
}

void SessionCleanup::SessionChanged(std::uint32_t eventType, std::uint32_t sessionId,
                                    ServiceTime now) {
    switch (static_cast<SessionChangeCode>(eventType)) {
        case SessionChangeCode::kConsoleDisconnect:
        case SessionChangeCode::kRemoteDisconnect: {
            // Only a session with a user: the logon screen leaves nothing to log off.
            const std::vector<std::uint8_t> sid = system_.SessionUserSid(sessionId);
            if (!sid.empty()) {
                disconnected_.Disconnected(sessionId, now, LimitFor(sid, true).Milliseconds());
            }
            break;
        }
        case SessionChangeCode::kConsoleConnect:
        case SessionChangeCode::kRemoteConnect:
        case SessionChangeCode::kLogon:
            disconnected_.Connected(sessionId);
            break;
        case SessionChangeCode::kLogoff:
            disconnected_.Ended(sessionId);
            break;
        default:
            break;
    }
}

void SessionCleanup::Resumed(ServiceTime now) { noUser_.Restart(now); }

void SessionCleanup::PolicyChanged(ServiceTime now) {
    const std::vector<std::uint8_t> computer;
    PolicyReader reader(system_, computer);
    const MachinePolicy read = ReadMachinePolicy(reader, timings_.leastSeconds);
    if (read == policy_) return;
    const bool noUserWasOn = policy_.NoUserOn();
    policy_ = read;
    WritePolicy(ServiceSettingsOccasion::kChanged);
    // Turned on now: a whole limit from now, as after a start, before it can act.
    if (policy_.NoUserOn() && !noUserWasOn) noUser_.Restart(now);
    for (const std::uint32_t sessionId : disconnected_.Sessions()) {
        disconnected_.SetLimit(sessionId, LimitFor(system_.SessionUserSid(sessionId)).Milliseconds());
    }
}

void SessionCleanup::ObserveUse(ServiceTime now, bool keeperBusy) {
    // Windows is asked only when the service knows of no user itself and the answer matters.
    if (keeperBusy || !policy_.NoUserOn()) {
        noUser_.Observe(now, keeperBusy);
        return;
    }
    noUser_.Observe(now, HasUser(system_.ListSessions()));
}

void SessionCleanup::ActOnNoUser(ServiceTime now) {
    const bool reboot = policy_.noUserAction == NoUserAction::kReboot;
    const bool failedBefore = noUser_.LastAttemptFailed();
    if (noUser_.Attempts() == 0) {
        system_.WriteEntry(NoUserActionText(policy_, noUser_.UnusedFor(now)), kEntryInformation,
                           kEventNoUserAction, {});
    }
    const std::optional<CallFailure> failure = system_.ShutDown(reboot);
    if (noUser_.Attempted(now, timings_.retryDelay, FailureKey(failure))) {
        system_.WriteEntry(NoUserActionFailedText(policy_.noUserAction, *failure, timings_.retryDelay),
                           kEntryError, kEventNoUserActionFailed, {});
    } else if (!failure && failedBefore) {
        system_.WriteEntry(ServiceRetrySucceededText(NoUserActionWhat(policy_.noUserAction),
                                                     noUser_.Attempts(),
                                                     now - noUser_.FirstAttemptAt()),
                           kEntryInformation, kEventServiceRetrySucceeded, {});
    }
}

void SessionCleanup::LogOffDisconnected(std::uint32_t sessionId, ServiceTime now) {
    // Asked afresh: a notification may have been missed.
    const SessionStateQuery query = system_.SessionStateOf(sessionId);
    if (query.noSuchSession) {
        disconnected_.Ended(sessionId);
        return;
    }
    const std::vector<std::uint8_t> sid = system_.SessionUserSid(sessionId);
    if (!query.state) {
        // Nothing is known of it: kept as it is, and asked again.
        if (disconnected_.StateUnknown(sessionId, now, timings_.retryDelay)) {
            system_.WriteEntry(SessionStateUnknownText(sessionId, system_.SessionUserName(sessionId),
                                                       CallFailure{"WTSQuerySessionInformationW",
                                                                   query.error, query.message},
                                                       timings_.retryDelay),
                               kEntryWarning, kEventSessionStateUnknown, sid);
        }
        return;
    }
    if (*query.state != SessionState::kDisconnected || sid.empty()) {
        disconnected_.Connected(sessionId);
        return;
    }
    const PolicySeconds limit = LimitFor(sid);
    if (!disconnected_.StillDue(sessionId, now, limit.Milliseconds())) return;
    const std::string user = system_.SessionUserName(sessionId);
    const int attemptsBefore = disconnected_.Attempts(sessionId);
    if (attemptsBefore == 0) {
        system_.WriteEntry(DisconnectedLogOffText(sessionId, user,
                                                  disconnected_.DisconnectedFor(sessionId, now),
                                                  limit),
                           kEntryInformation, kEventDisconnectedLogOff, sid);
    }
    const std::optional<CallFailure> failure = system_.LogOffSession(sessionId);
    if (disconnected_.LogOffDone(sessionId, now, timings_.retryDelay, FailureKey(failure))) {
        system_.WriteEntry(DisconnectedLogOffFailedText(sessionId, user, *failure,
                                                        timings_.retryDelay),
                           kEntryError, kEventDisconnectedLogOffFailed, sid);
    } else if (!failure && attemptsBefore > 0) {
        system_.WriteEntry(ServiceRetrySucceededText(DisconnectedLogOffWhat(sessionId, user),
                                                     attemptsBefore + 1,
                                                     now - disconnected_.FirstAttemptAt(sessionId)),
                           kEntryInformation, kEventServiceRetrySucceeded, sid);
    }
}

void SessionCleanup::Check(ServiceTime now, bool keeperBusy) {
    ObserveUse(now, keeperBusy);
    if (policy_.NoUserOn() && noUser_.Due(now, policy_.noUserSeconds.Milliseconds())) {
        ActOnNoUser(now);
    }
    for (const std::uint32_t sessionId : disconnected_.TakeDue(now)) {
        LogOffDisconnected(sessionId, now);
    }
}

std::optional<ServiceTime> SessionCleanup::TimeUntilNext(ServiceTime now) const {
    std::optional<ServiceTime> next = disconnected_.TimeUntilNext(now);
    if (policy_.NoUserOn()) {
        if (const auto noUser = noUser_.TimeUntilDue(now, policy_.noUserSeconds.Milliseconds())) {
            next = next ? std::min(*next, *noUser) : *noUser;
        }
    }
    return next;
}

}  // namespace dozewarden
