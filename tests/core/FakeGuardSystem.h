#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeCleanupSystem.h"
#include "service/ServiceLoop.h"

namespace dozewarden {

// The service's system as a test sets it: the sessions, policy and entries of a
// FakeCleanupSystem (cleanup), and guards that start, report, give signs and end as the
// test says. Records every call about a guard in calls ("start 2", "end #1", "forget #1").
class FakeGuardSystem final : public GuardSystem {
public:
    FakeCleanupSystem cleanup;
    std::uint32_t console = 0xFFFFFFFFU;
    std::vector<std::string> calls;
    // What the next starts do (front first); a start with none left starts a guard.
    std::vector<GuardLaunch> launches;
    std::optional<std::string> integrityStep;  // every guard runs at its user's level
    std::map<std::uint32_t, GuardReport> reports;  // by session, while set
    bool silent = false;
    std::map<GuardId, std::uint32_t> exitCodes;
    int refusedEnds = 0;  // the next ends refused with TerminateProcess error 5
    std::optional<CallFailure> disconnectFailure;
    std::vector<std::uint32_t> disconnects;
    std::vector<GuardChannel> channels;
    std::set<GuardId> kept;          // guards the loop has not let go of
    std::map<GuardId, std::uint32_t> sessionOf;
    GuardId lastGuard = 0;

    std::vector<std::int32_t> Ids() const { return cleanup.Ids(); }
    const FakeCleanupSystem::Entry* EntryOf(std::int32_t id) const {
        for (const auto& entry : cleanup.entries) {
            if (entry.id == id) return &entry;
        }
        return nullptr;
    }
    // The calls since the last look.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    // A session with a logged-on user.
    void LogOn(std::uint32_t sessionId, std::string user) {
        cleanup.list.sessions.push_back({sessionId, SessionState::kActive, std::move(user), "LAB", false});
    }

    // GuardSystem.
    std::uint32_t ConsoleSessionId() override { return console; }
    GuardLaunch StartGuard(std::uint32_t sessionId, const GuardChannel& channel) override {
        calls.push_back("start " + std::to_string(sessionId));
        channels.push_back(channel);
        GuardLaunch launch;
        if (!launches.empty()) {
            launch = launches.front();
            launches.erase(launches.begin());
        } else {
            launch.outcome = StartOutcome::kStarted;
        }
        if (launch.outcome == StartOutcome::kStarted) {
            launch.guard = ++lastGuard;
            launch.processId = static_cast<std::uint32_t>(4000 + launch.guard);
            if (integrityStep) {
                launch.integrityStep = *integrityStep;
                launch.integrityError = 1314;
            }
            kept.insert(launch.guard);
            sessionOf[launch.guard] = sessionId;
            reports.erase(sessionId);
        }
        return launch;
    }
    std::optional<GuardReport> ReadGuardReport(GuardId guard) override {
        const auto found = reports.find(sessionOf[guard]);
        return found == reports.end() ? std::nullopt : std::optional(found->second);
    }
    bool TakeSignOfLife(GuardId) override { return !silent; }
    std::uint32_t GuardExitCode(GuardId guard) override {
        const auto found = exitCodes.find(guard);
        return found == exitCodes.end() ? 1 : found->second;
    }
    std::optional<CallFailure> EndGuard(GuardId guard, std::uint32_t exitCode) override {
        calls.push_back("end #" + std::to_string(guard));
        if (refusedEnds > 0) {
            --refusedEnds;
            return CallFailure{"TerminateProcess", 5, "Access is denied."};
        }
        exitCodes[guard] = exitCode;
        return std::nullopt;
    }
    void ForgetGuard(GuardId guard) override {
        calls.push_back("forget #" + std::to_string(guard));
        kept.erase(guard);
    }
    std::string GuardStartTime(GuardId guard) override {
        return "2027-01-03 05:12:" + std::to_string(10 + guard);
    }
    std::optional<CallFailure> DisconnectSession(std::uint32_t sessionId) override {
        disconnects.push_back(sessionId);
        return disconnectFailure;
    }
    std::string ErrorText(std::uint32_t error) override { return "message " + std::to_string(error); }

    // CleanupSystem.
    SessionList ListSessions() override { return cleanup.ListSessions(); }
    SessionStateQuery SessionStateOf(std::uint32_t sessionId) override {
        return cleanup.SessionStateOf(sessionId);
    }
    std::string SessionUserName(std::uint32_t sessionId) override {
        return cleanup.SessionUserName(sessionId);
    }
    std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) override {
        return cleanup.SessionUserSid(sessionId);
    }
    std::string ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                std::string_view valueName) override {
        return cleanup.ReadPolicyValue(userSid, valueName);
    }
    std::optional<CallFailure> LogOffSession(std::uint32_t sessionId) override {
        return cleanup.LogOffSession(sessionId);
    }
    std::optional<CallFailure> ShutDown(bool reboot) override { return cleanup.ShutDown(reboot); }
    void WriteEntry(const std::string& text, std::int32_t type, std::int32_t eventId,
                    const std::vector<std::uint8_t>& userSid) override {
        cleanup.WriteEntry(text, type, eventId, userSid);
    }
};

}  // namespace dozewarden
