#include "service/DisconnectedSessions.h"

#include <algorithm>
#include <utility>

namespace dozewarden {

void DisconnectedSessions::Unschedule(std::uint32_t sessionId, const Session& session) {
    due_.erase({session.dueAt, sessionId});
}

void DisconnectedSessions::Schedule(std::uint32_t sessionId, Session& session, ServiceTime at) {
    session.dueAt = at;
    due_.insert({at, sessionId});
}

void DisconnectedSessions::Disconnected(std::uint32_t sessionId, ServiceTime now,
                                        ServiceTime limit) {
    if (sessions_.contains(sessionId)) return;
    Session& session = sessions_[sessionId];
    session.since = now;
    session.limit = limit;
    if (limit > 0) Schedule(sessionId, session, now + limit);
}

void DisconnectedSessions::Connected(std::uint32_t sessionId) { Ended(sessionId); }

void DisconnectedSessions::Ended(std::uint32_t sessionId) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end()) return;
    Unschedule(sessionId, found->second);
    sessions_.erase(found);
}

void DisconnectedSessions::SetLimit(std::uint32_t sessionId, ServiceTime limit) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end()) return;
    Session& session = found->second;
    if (session.limit == limit) return;
    session.limit = limit;
    // A log-off already asked for stays on its retry; otherwise the new limit counts from
    // the disconnection.
    if (session.handedOut || session.attempts > 0) return;  // StillDue decides
    Unschedule(sessionId, session);
    if (limit > 0) Schedule(sessionId, session, session.since + limit);
}

std::vector<std::uint32_t> DisconnectedSessions::TakeDue(ServiceTime now) {
    std::vector<std::uint32_t> due;
    while (!due_.empty() && due_.begin()->first <= now) {
        const std::uint32_t sessionId = due_.begin()->second;
        due_.erase(due_.begin());
        sessions_[sessionId].handedOut = true;
        due.push_back(sessionId);
    }
    return due;
}

bool DisconnectedSessions::StateUnknown(std::uint32_t sessionId, ServiceTime now,
                                        ServiceTime retryDelay) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || !found->second.handedOut) return false;
    Session& session = found->second;
    session.handedOut = false;
    Schedule(sessionId, session, now + retryDelay);
    return !std::exchange(session.stateUnknown, true);
}

bool DisconnectedSessions::StillDue(std::uint32_t sessionId, ServiceTime now, ServiceTime limit) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || !found->second.handedOut) return false;
    Session& session = found->second;
    session.stateUnknown = false;
    session.limit = limit;
    if (limit > 0 && (session.attempts > 0 || now - session.since >= limit)) return true;
    session.handedOut = false;
    if (limit > 0) Schedule(sessionId, session, session.since + limit);
    return false;
}

bool DisconnectedSessions::LogOffDone(std::uint32_t sessionId, ServiceTime now,
                                      ServiceTime retryDelay,
                                      const std::optional<std::string>& failure) {
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || !found->second.handedOut) return false;
    Session& session = found->second;
    session.handedOut = false;
    if (session.attempts == 0) session.firstAttemptAt = now;
    ++session.attempts;
    Schedule(sessionId, session, now + retryDelay);
    const bool report = failure && failure != session.lastFailure;
    session.lastFailure = failure;
    return report;
}

std::optional<ServiceTime> DisconnectedSessions::TimeUntilNext(ServiceTime now) const {
    if (due_.empty()) return std::nullopt;
    return std::max<ServiceTime>(0, due_.begin()->first - now);
}

ServiceTime DisconnectedSessions::DisconnectedFor(std::uint32_t sessionId, ServiceTime now) const {
    const auto found = sessions_.find(sessionId);
    return found == sessions_.end() ? 0 : std::max<ServiceTime>(0, now - found->second.since);
}

ServiceTime DisconnectedSessions::LimitOf(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found == sessions_.end() ? 0 : found->second.limit;
}

int DisconnectedSessions::Attempts(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found == sessions_.end() ? 0 : found->second.attempts;
}

ServiceTime DisconnectedSessions::FirstAttemptAt(std::uint32_t sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found == sessions_.end() ? 0 : found->second.firstAttemptAt;
}

std::vector<std::uint32_t> DisconnectedSessions::Sessions() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(sessions_.size());
    for (const auto& [id, session] : sessions_) ids.push_back(id);
    return ids;
}

}  // namespace dozewarden
