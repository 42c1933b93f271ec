#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/GuardChannel.h"
#include "service/GuardKeeper.h"
#include "service/GuardReport.h"
#include "service/SessionCleanup.h"
#include "service/SessionStatus.h"
#include "session/SessionControl.h"

namespace dozewarden {

// Names one guard the service started, for as long as the system keeps it (its process,
// life event and report): a new guard of the same session has a new one.
using GuardId = std::uint64_t;

// What became of a start of a guard.
struct GuardLaunch {
    StartOutcome outcome = StartOutcome::kFailed;
    GuardId guard = 0;  // when started: the system keeps it until ForgetGuard
    std::uint32_t processId = 0;
    std::string failedStep;  // the call that failed, when not started
    std::uint32_t error = 0;
    // A started guard that runs at its user's level: the call that failed and its error.
    std::string integrityStep;
    std::uint32_t integrityError = 0;
    // A started guard with the service's environment: the call that failed and its error.
    std::string environmentStep;
    std::uint32_t environmentError = 0;
    // A started guard whose end cannot be watched: why.
    std::optional<CallFailure> unwatched;
};

// What the service's loop asks of Windows besides the clean-up's part: the seam through
// which the core's tests drive every decision of the loop with a recording fake.
class GuardSystem : public CleanupSystem {
public:
    // The session at the console; 0xFFFFFFFF when none is.
    virtual std::uint32_t ConsoleSessionId() = 0;
    // Starts a guard in the session with the channel (its life event and report are made
    // by the start), and watches its end.
    virtual GuardLaunch StartGuard(std::uint32_t sessionId, const GuardChannel& channel) = 0;
    // The guard's report as it stands; empty while none is written or it cannot be read.
    virtual std::optional<GuardReport> ReadGuardReport(GuardId guard) = 0;
    // Whether the guard gave its sign of life since the last look (the look takes it).
    virtual bool TakeSignOfLife(GuardId guard) = 0;
    // The exit code of a guard that ended.
    virtual std::uint32_t GuardExitCode(GuardId guard) = 0;
    // Ends the guard by force; the failure when it could not (one that has ended already
    // is no failure).
    virtual std::optional<CallFailure> EndGuard(GuardId guard, std::uint32_t exitCode) = 0;
    // Lets go of the guard: its end is no news from now on.
    virtual void ForgetGuard(GuardId guard) = 0;
    // The local date and time its process started, "2027-01-03 05:12:40"; "" when not known.
    virtual std::string GuardStartTime(GuardId guard) = 0;
    // Disconnects the session from its client (the service's stand-in for a lock).
    virtual std::optional<CallFailure> DisconnectSession(std::uint32_t sessionId) = 0;
    // The system's message for an error code, for the entries.
    virtual std::string ErrorText(std::uint32_t error) = 0;
};

// The longest wait a wait call is given, in milliseconds: below INFINITE.
inline constexpr std::uint32_t kLongestLoopWaitMs = 0x7FFFFFFFU;

// How long the loop may sleep, given when each of its parts is due next (milliseconds from
// now; empty for a part with nothing due): the earliest, at least 0 and at most
// kLongestLoopWaitMs; empty when nothing is due (sleep until an event).
std::optional<std::uint32_t> NextWaitMs(std::span<const std::optional<ServiceTime>> dues);

// The service's decisions between its waits: fed with what happened (a session change, a
// guard's end, a policy change, the time) it makes the calls through the system, writes
// the entries, and tells how long the loop may sleep. The Win32 side only waits and hands
// on what woke it.
class ServiceLoop {
public:
    // guardCommandLine: the guards' quoted path and options.
    ServiceLoop(GuardSystem& system, std::string guardCommandLine, KeeperTimings timings = {},
                CleanupTimings cleanupTimings = {});

    // The start of serving: the start entry, the clean-up's policy, the warnings of what
    // could not be set up (the policy's watch: changes then take effect at the next start;
    // the status pipe: only the view is lost), and the guards of the listed sessions.
    void Start(ServiceTime now, std::string_view build,
               const std::optional<CallFailure>& policyUnwatched,
               const std::optional<CallFailure>& statusUnserved);

    // A session-change notification: its code (SessionChangeCode) and session.
    void SessionChanged(std::uint32_t code, std::uint32_t sessionId, ServiceTime now);
    // The computer resumed from sleep.
    void Resumed(ServiceTime now);
    // The computer policy's key changed.
    void PolicyChanged(ServiceTime now);
    // A watched guard ended: an end of one already let go of, or replaced, is no news.
    void GuardEnded(std::uint32_t sessionId, GuardId guard, ServiceTime now);

    // Acts on everything due at now; then how long until the next thing is due (empty:
    // nothing is until an event).
    std::optional<ServiceTime> Turn(ServiceTime now);

    // What `status` shows: the sessions the service keeps (version and process id are
    // the caller's).
    ServiceStatus Status(ServiceTime now);

    // The service stops: ends every guard it keeps and writes the stopping entry, with an
    // entry for each guard it could not end. Returns how many it ended.
    std::size_t Stop();

    // The status pipe can take no further client: the entry (1082), once.
    void StatusLost(const CallFailure& failure);

    // The service cannot go on: the entry (1049); returns the error.
    std::uint32_t Failed(const CallFailure& failure);

    std::size_t GuardCount() const { return guards_.size(); }

private:
    struct Running {
        GuardId guard = 0;
        std::uint32_t processId = 0;
    };
    // A guard that was ended because its end could not be watched, and refused to end.
    struct Unended {
        GuardId guard = 0;
        std::uint32_t sessionId = 0;
        std::uint32_t processId = 0;
        ServiceTime retryAt = 0;
    };

    void Write(const std::string& text, std::int32_t type, std::int32_t id);
    // A warning that is the same for the whole run: written the first time only.
    void WriteOnce(bool& written, const std::string& text, std::int32_t id);
    void WriteNotes(const std::vector<KeeperNote>& notes, std::string_view errorText = {});
    const std::string& UserOf(std::uint32_t sessionId);
    // Whether the guard of the session can have run the action "nothing".
    bool NothingPossibleFor(std::uint32_t sessionId);
    FallbackSettings AdministeredFallback(std::uint32_t sessionId);
    void GuardListedSessions(const SessionList& list, ServiceTime now);
    void StartDueGuards(ServiceTime now);
    // A started guard whose end nobody would see is no guard: it is ended, and the start
    // counts as failed.
    void EndUnwatched(std::uint32_t sessionId, const GuardLaunch& launch, ServiceTime now);
    void RetryUnended(ServiceTime now);
    void ReadReport(std::uint32_t sessionId, GuardId guard, ServiceTime now);
    void LookAtGuards(ServiceTime now);
    void StandInForGuards(ServiceTime now);
    void EndSilentGuard(std::uint32_t sessionId, ServiceTime now);
    void ForgetGuard(std::uint32_t sessionId);

    GuardSystem& system_;
    std::string commandLine_;
    KeeperTimings timings_;
    CleanupTimings cleanupTimings_;
    GuardKeeper keeper_;
    std::optional<SessionCleanup> cleanup_;
    std::map<std::uint32_t, Running> guards_;
    std::vector<Unended> unended_;
    // The user of each session as last seen, for the entries after the user logged off.
    std::map<std::uint32_t, std::string> users_;
    bool integrityKeptWritten_ = false;  // the guards run at their users' level (1012)
    bool environmentKeptWritten_ = false;  // a guard has the service's environment (1013)
    bool statusLostWritten_ = false;  // the status pipe was given up (1082)
};

}  // namespace dozewarden
