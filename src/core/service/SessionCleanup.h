#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/CleanupTexts.h"
#include "service/DisconnectedSessions.h"
#include "service/GuardKeeper.h"
#include "service/NoUserTimer.h"
#include "service/ServicePolicy.h"
#include "session/OtherSessions.h"
#include "session/SessionControl.h"

namespace dozewarden {

// What the service's clean-up asks of Windows: the seam through which tests and the bench
// drive it with simulated sessions.
class CleanupSystem {
public:
    virtual ~CleanupSystem() = default;
    virtual SessionList ListSessions() = 0;
    // The session's connection state now, or that Windows knows no such session, or why
    // the question failed.
    virtual SessionStateQuery SessionStateOf(std::uint32_t sessionId) = 0;
    // "DOMAIN\user", or "(no user)".
    virtual std::string SessionUserName(std::uint32_t sessionId) = 0;
    // The logged-on user's SID as bytes; empty when nobody is logged on.
    virtual std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) = 0;
    // A value under the policy key, as text ("" when missing): the computer policy's for an
    // empty userSid, otherwise that user's policy.
    virtual std::string ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                        std::string_view valueName) = 0;
    // Asks Windows to log the session off; the failure when it refuses.
    virtual std::optional<CallFailure> LogOffSession(std::uint32_t sessionId) = 0;
    // Asks Windows to shut the computer down or restart it, closing programs by force.
    virtual std::optional<CallFailure> ShutDown(bool reboot) = 0;
    // An entry as the session's user (userSid), or as the system (empty).
    virtual void WriteEntry(const std::string& text, std::int32_t type, std::int32_t eventId,
                            const std::vector<std::uint8_t>& userSid) = 0;
};

struct CleanupTimings {
    // A refused (or accepted but not carried out) shutdown or log-off is tried again after
    // this, as the guard's actions.
    ServiceTime retryDelay = 60000;
    // The least NoUserSeconds and DisconnectedSeconds taken (kLeastServiceSeconds); only
    // tests that wait in real time set it lower.
    std::int64_t leastSeconds = kLeastServiceSeconds;
};

// The service's part that ends what nobody uses: it shuts down or restarts a computer that
// no user has been logged on to for NoUserSeconds (NoUserAction), and logs off a session
// that has been disconnected for DisconnectedSeconds. The service feeds it its events and
// asks it, after each, to act on what is due and how long it may sleep.
class SessionCleanup {
public:
    SessionCleanup(CleanupSystem& system, ServiceTime serviceStart, CleanupTimings timings = {});

    // At the service's start: reads the policy and writes its entry (1070, and 1071 when a
    // value cannot be used), and counts the disconnected sessions of the list from now.
    void Start(ServiceTime now, const SessionList& found);

    // A session-change notification: its code (SessionChangeCode) and session.
    void SessionChanged(std::uint32_t eventType, std::uint32_t sessionId, ServiceTime now);

    // The computer resumed from sleep: the time without users counts anew.
    void Resumed(ServiceTime now);

    // The computer policy changed: reads it again; an entry when the service's values did.
    void PolicyChanged(ServiceTime now);

    // Acts on what is due at now. keeperBusy: the service runs a guard or keeps a session,
    // so the computer is in use whatever Windows lists.
    void Check(ServiceTime now, bool keeperBusy);

    // How long the service may sleep before something is due; empty: until an event.
    std::optional<ServiceTime> TimeUntilNext(ServiceTime now) const;

    const MachinePolicy& Policy() const { return policy_; }
    std::size_t DisconnectedCount() const { return disconnected_.Count(); }

private:
    // warnIfRaised: a user's value below the least is written as a warning (1071).
    PolicySeconds LimitFor(const std::vector<std::uint8_t>& userSid, bool warnIfRaised = false);
    void WritePolicy(ServiceSettingsOccasion occasion);
    void ObserveUse(ServiceTime now, bool keeperBusy);
    void ActOnNoUser(ServiceTime now);
    void LogOffDisconnected(std::uint32_t sessionId, ServiceTime now);

    CleanupSystem& system_;
    CleanupTimings timings_;
    MachinePolicy policy_;
    NoUserTimer noUser_;
    DisconnectedSessions disconnected_;
};

}  // namespace dozewarden
