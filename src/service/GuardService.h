#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GuardEnds.h"
#include "ServiceSystem.h"
#include "StatusPipe.h"
#include "common/Handles.h"
#include "common/SettingsWatch.h"
#include "common/WindowsApi.h"
#include "service/GuardKeeper.h"
#include "service/ServiceLoop.h"
#include "service/SessionCleanup.h"

namespace dozewarden::win32 {

// The guards of the service as the core's ServiceLoop names them: each start's process,
// life event and report, kept until the loop lets go of it, and the watch on its end. Makes
// the loop's calls through ServiceSystem and decides nothing.
class ServiceGuards final : public GuardSystem {
public:
    ServiceGuards(ServiceSystem& system, GuardEnds& ends, std::wstring guardPath,
                  std::wstring commandLine);

    // The guard a watch's end belongs to; empty when none is kept.
    std::optional<GuardId> GuardOf(const GuardEnds::Ended& end) const;

    // GuardSystem.
    std::uint32_t ConsoleSessionId() override { return system_.ConsoleSessionId(); }
    GuardLaunch StartGuard(std::uint32_t sessionId, const GuardChannel& channel) override;
    std::optional<GuardReport> ReadGuardReport(GuardId guard) override;
    bool TakeSignOfLife(GuardId guard) override;
    std::uint32_t GuardExitCode(GuardId guard) override;
    std::optional<CallFailure> EndGuard(GuardId guard, std::uint32_t exitCode) override;
    void ForgetGuard(GuardId guard) override;
    std::string GuardStartTime(GuardId guard) override;
    std::optional<CallFailure> DisconnectSession(std::uint32_t sessionId) override {
        return system_.DisconnectSession(sessionId);
    }
    std::string ErrorText(std::uint32_t error) override;

    // CleanupSystem.
    SessionList ListSessions() override { return system_.ListSessions(); }
    SessionStateQuery SessionStateOf(std::uint32_t sessionId) override {
        return system_.SessionStateOf(sessionId);
    }
    std::string SessionUserName(std::uint32_t sessionId) override {
        return system_.SessionUserName(sessionId);
    }
    std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) override {
        return system_.SessionUserSid(sessionId);
    }
    std::string ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                std::string_view valueName) override {
        return system_.ReadPolicyValue(userSid, valueName);
    }
    std::optional<CallFailure> LogOffSession(std::uint32_t sessionId) override {
        return system_.LogOffSession(sessionId);
    }
    std::optional<CallFailure> ShutDown(bool reboot) override { return system_.ShutDown(reboot); }
    void WriteEntry(const std::string& text, std::int32_t type, std::int32_t eventId,
                    const std::vector<std::uint8_t>& userSid) override {
        system_.WriteEntry(text, type, eventId, userSid);
    }

private:
    struct Guard {
        std::uint32_t sessionId = 0;
        UniqueKernelHandle process;
        UniqueKernelHandle lifeEvent;  // set by the guard at each check
        UniqueKernelHandle report;     // the section of the guard's report
        // Declared after the process: it goes first, before the handle it waits on closes.
        std::unique_ptr<GuardWatch> watch;
    };
    const Guard* Find(GuardId guard) const;

    ServiceSystem& system_;
    GuardEnds& ends_;
    std::wstring guardPath_;
    std::wstring directory_;
    std::wstring commandLine_;
    std::map<GuardId, Guard> guards_;
    GuardId nextId_ = 1;
};

// The running service: reports its status to the service control manager, takes its
// controls and session changes, and hands each of them, each guard's end and each wake to
// the core's ServiceLoop, which decides what to do. Between them it sleeps in one wait on
// a few events; the guards' ends come through the thread pool's waits, so it watches any
// number of guards.
class GuardService {
public:
    // system: the calls it makes (the real ones, or a simulation); guardPath: dozewarden.exe
    // beside the service; options: what follows the guard's path.
    // timings: as the service's Parameters key sets them (the guards' longest wait).
    GuardService(ServiceSystem& system, std::wstring guardPath, std::wstring options,
                 KeeperTimings timings = {}, CleanupTimings cleanupTimings = {});

    GuardService(const GuardService&) = delete;
    GuardService& operator=(const GuardService&) = delete;

    // The body of ServiceMain: registers the handler, serves until stopped, and reports the
    // end. Returns the service's exit code (0, or the error that stopped it).
    DWORD Run();

    // The service's work without the service control manager, until Stop: what Run does
    // once registered. Tests and the bench call it on a thread of their own.
    DWORD Serve();

    // As the control handler hands them on; any thread.
    void PostSessionChange(DWORD eventType, DWORD sessionId);
    void PostResume();
    void Stop();

    // How many guards the service watches now; any thread.
    std::size_t GuardCount() const { return guardCount_.load(); }

private:
    static DWORD WINAPI Handler(DWORD control, DWORD eventType, void* eventData, void* context);
    DWORD HandleControl(DWORD control, DWORD eventType, const void* eventData);
    void SetStatus(DWORD state, DWORD exitCode = NO_ERROR, DWORD waitHint = 0);

    // Waits and hands what woke it to the loop until the stop event; the error of a wait
    // that failed. watch: the policy watch's waiters (objects, moments, or both).
    DWORD Pump(std::span<LoopWaiter* const> watch, StatusPipe& statusPipe);
    void TakeSessionChanges();
    void TakeGuardEnds();
    DWORD Fail(const char* step, DWORD error);

    // Before the guards: their watches post to it until they are gone.
    GuardEnds ends_;
    ServiceGuards guards_;
    ServiceLoop loop_;

    SERVICE_STATUS_HANDLE status_ = nullptr;
    std::atomic<DWORD> checkPoint_ = 0;  // the handler's thread reports status too
    std::atomic<bool> statusUnsetWritten_ = false;  // 1014, once per run
    UniqueKernelHandle stopEvent_;
    UniqueKernelHandle sessionEvent_;
    DWORD eventError_ = NO_ERROR;

    // Session changes and resumes, handed from the control handler's thread to the service's.
    std::mutex changesMutex_;
    std::vector<std::pair<DWORD, DWORD>> changes_;  // event type, session id
    bool resumed_ = false;

    std::atomic<std::size_t> guardCount_ = 0;
};

}  // namespace dozewarden::win32
