#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServiceSystem.h"
#include "common/Handles.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// Simulated sessions and guards for the service's loop: a guard is an event that the fake
// sets when the guard "ends". Thread-safe: the service calls it from its thread while the
// test changes the sessions from its own. A session's user SID is one byte, its id.
class FakeServiceSystem final : public ServiceSystem {
public:
    struct Entry {
        std::int32_t id;
        std::string text;
    };

    // The sessions with their users, as the test sets them.
    void SetSession(std::uint32_t sessionId, SessionState state, std::string user) {
        const std::lock_guard lock(mutex_);
        sessions_[sessionId] = SessionInfo{sessionId, state, std::move(user), "LAB", true};
    }
    void RemoveSession(std::uint32_t sessionId) {
        const std::lock_guard lock(mutex_);
        sessions_.erase(sessionId);
    }
    void SetConsole(std::uint32_t sessionId) { console_ = sessionId; }
    // The next count lists of the sessions fail (as WTSEnumerateSessionsW with error 1722).
    void FailLists(int count) { failingLists_ = count; }
    // Every guard from now on starts at its user's level: its raise was refused.
    void RefuseRaises() { refuseRaises_ = true; }
    std::size_t Lists() const { return lists_; }
    void SetComputerPolicy(std::map<std::string, std::string> values) {
        const std::lock_guard lock(mutex_);
        computerPolicy_ = std::move(values);
    }

    // Ends the session's running guard with exitCode; false when it has none.
    bool EndGuardOf(std::uint32_t sessionId, std::uint32_t exitCode) {
        const std::lock_guard lock(mutex_);
        const auto found = running_.find(sessionId);
        if (found == running_.end()) return false;
        exitCodes_[found->second.given] = exitCode;
        ::SetEvent(found->second.own.Get());
        running_.erase(found);
        return true;
    }

    // The next count ends by the service are refused (TerminateProcess, error 5).
    void RefuseEnds(int count) { refusedEnds_ = count; }
    // Whether the guards give signs of life (they do unless told otherwise).
    void SetSilent(bool silent) { silent_ = silent; }
    std::size_t EndsAsked() const { return endsAsked_; }

    std::size_t RunningGuards() const {
        const std::lock_guard lock(mutex_);
        return running_.size();
    }
    std::size_t Starts() const {
        const std::lock_guard lock(mutex_);
        return starts_;
    }
    std::vector<bool> ShutDowns() const {
        const std::lock_guard lock(mutex_);
        return shutDowns_;
    }
    // What each start told its guard, oldest first.
    std::vector<GuardChannel> Channels() const {
        const std::lock_guard lock(mutex_);
        return channels_;
    }
    std::vector<std::uint32_t> Disconnects() const {
        const std::lock_guard lock(mutex_);
        return disconnects_;
    }
    // What the session's guard reports from now on (a simulated guard reports nothing
    // until a test sets it); a new guard's start forgets it.
    void SetReport(std::uint32_t sessionId, const GuardReport& report) {
        const std::lock_guard lock(mutex_);
        reports_[sessionId] = report;
    }
    std::vector<std::uint32_t> LogOffs() const {
        const std::lock_guard lock(mutex_);
        return logOffs_;
    }
    std::vector<Entry> Entries() const {
        const std::lock_guard lock(mutex_);
        return entries_;
    }
    std::size_t EntryCount(std::int32_t id) const {
        const std::lock_guard lock(mutex_);
        const auto found = counts_.find(id);
        return found == counts_.end() ? 0 : found->second;
    }
    // Whether entries keep their texts (the bench keeps only the counts).
    void KeepTexts(bool keep) { keepTexts_ = keep; }

    // Polls until done() or the timeout; true when done.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // ServiceSystem.
    std::uint32_t ConsoleSessionId() override { return console_; }
    GuardStart StartGuard(std::uint32_t sessionId, const std::wstring&, const std::wstring&,
                          const std::wstring&, const GuardChannel& channel) override {
        const std::lock_guard lock(mutex_);
        channels_.push_back(channel);
        GuardStart start;
        const auto session = sessions_.find(sessionId);
        if (session == sessions_.end() || session->second.userName.empty()) {
            start.outcome = StartOutcome::kNoUser;
            return start;
        }
        UniqueKernelHandle own(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        HANDLE given = nullptr;
        if (!own || !::DuplicateHandle(::GetCurrentProcess(), own.Get(), ::GetCurrentProcess(),
                                       &given, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            start.failedStep = "CreateEventW";
            start.error = ::GetLastError();
            return start;
        }
        ++starts_;
        start.outcome = StartOutcome::kStarted;
        start.process = UniqueKernelHandle(given);
        start.processId = static_cast<std::uint32_t>(1000 + starts_);
        if (refuseRaises_) {
            start.integrityStep = "SetTokenInformation";
            start.integrityError = ERROR_PRIVILEGE_NOT_HELD;
        }
        exitCodes_[given] = 1;
        running_[sessionId] = Running{std::move(own), given};
        reports_.erase(sessionId);
        return start;
    }
    std::uint32_t GuardExitCode(HANDLE process) override {
        const std::lock_guard lock(mutex_);
        const auto found = exitCodes_.find(process);
        return found == exitCodes_.end() ? 1 : found->second;
    }
    bool TakeSignOfLife(HANDLE) override { return !silent_; }
    std::optional<CallFailure> EndGuard(HANDLE process, std::uint32_t exitCode) override {
        const std::lock_guard lock(mutex_);
        ++endsAsked_;
        if (refusedEnds_ > 0) {
            --refusedEnds_;
            return CallFailure{"TerminateProcess", ERROR_ACCESS_DENIED, "Access is denied."};
        }
        exitCodes_[process] = exitCode;
        // The running guard's own copy: the guard it was ended.
        for (auto running = running_.begin(); running != running_.end(); ++running) {
            if (running->second.given == process) {
                running_.erase(running);
                break;
            }
        }
        if (!::SetEvent(process)) return CallFailure{"SetEvent", ::GetLastError(), ""};
        return std::nullopt;
    }

    std::optional<GuardReport> ReadGuardReport(std::uint32_t sessionId, HANDLE) override {
        const std::lock_guard lock(mutex_);
        const auto found = reports_.find(sessionId);
        return found == reports_.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<CallFailure> DisconnectSession(std::uint32_t sessionId) override {
        const std::lock_guard lock(mutex_);
        disconnects_.push_back(sessionId);
        return std::nullopt;
    }

    // CleanupSystem.
    SessionList ListSessions() override {
        const std::lock_guard lock(mutex_);
        ++lists_;
        if (failingLists_ > 0) {
            --failingLists_;
            return SessionList{false, 1722, {}};
        }
        SessionList list{true, 0, {}};
        for (const auto& [id, session] : sessions_) list.sessions.push_back(session);
        return list;
    }
    SessionStateQuery SessionStateOf(std::uint32_t sessionId) override {
        const std::lock_guard lock(mutex_);
        const auto found = sessions_.find(sessionId);
        return found == sessions_.end() ? SessionStateQuery::Gone()
                                        : SessionStateQuery::Known(found->second.state);
    }
    std::string SessionUserName(std::uint32_t sessionId) override {
        const std::lock_guard lock(mutex_);
        const auto found = sessions_.find(sessionId);
        return found == sessions_.end() || found->second.userName.empty()
                   ? "(no user)"
                   : "LAB\\" + found->second.userName;
    }
    std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) override {
        const std::lock_guard lock(mutex_);
        const auto found = sessions_.find(sessionId);
        if (found == sessions_.end() || found->second.userName.empty()) return {};
        return {static_cast<std::uint8_t>(sessionId)};
    }
    std::string ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                std::string_view valueName) override {
        const std::lock_guard lock(mutex_);
        if (!userSid.empty()) return {};
        const auto found = computerPolicy_.find(std::string(valueName));
        return found == computerPolicy_.end() ? std::string() : found->second;
    }
    std::optional<CallFailure> LogOffSession(std::uint32_t sessionId) override {
        const std::lock_guard lock(mutex_);
        logOffs_.push_back(sessionId);
        return std::nullopt;
    }
    std::optional<CallFailure> ShutDown(bool reboot) override {
        const std::lock_guard lock(mutex_);
        shutDowns_.push_back(reboot);
        return std::nullopt;
    }
    void WriteEntry(const std::string& text, std::int32_t, std::int32_t eventId,
                    const std::vector<std::uint8_t>&) override {
        const std::lock_guard lock(mutex_);
        ++counts_[eventId];
        if (keepTexts_) entries_.push_back({eventId, text});
    }

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, SessionInfo> sessions_;
    std::atomic<std::uint32_t> console_ = 0xFFFFFFFFU;
    std::map<std::string, std::string> computerPolicy_;
    struct Running {
        UniqueKernelHandle own;  // the fake's copy of the guard's event
        HANDLE given;            // the service's, which the service closes
    };
    std::map<std::uint32_t, Running> running_;
    std::map<HANDLE, std::uint32_t> exitCodes_;            // by the service's handle
    std::size_t starts_ = 0;
    std::map<std::uint32_t, GuardReport> reports_;
    std::vector<std::uint32_t> disconnects_;
    std::vector<GuardChannel> channels_;
    std::vector<bool> shutDowns_;
    std::vector<std::uint32_t> logOffs_;
    std::vector<Entry> entries_;
    std::map<std::int32_t, std::size_t> counts_;
    std::atomic<bool> keepTexts_ = true;
    std::atomic<int> failingLists_ = 0;
    std::atomic<int> refusedEnds_ = 0;
    std::atomic<bool> silent_ = false;
    std::atomic<std::size_t> endsAsked_ = 0;
    std::atomic<bool> refuseRaises_ = false;
    std::atomic<std::size_t> lists_ = 0;
};

}  // namespace dozewarden::win32
