#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GuardEnds.h"
#include "ServiceSystem.h"
#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "service/GuardKeeper.h"
#include "service/SessionCleanup.h"
#include "service/SessionStatus.h"
#include "common/SettingsWatch.h"

namespace dozewarden::win32 {

// The running service: reports its status to the service control manager, takes its
// controls and session changes, starts and watches the guards as the core's GuardKeeper
// decides, and ends what nobody uses as SessionCleanup decides. Between events it sleeps
// in one wait on a few events; the guards' ends come through the thread pool's waits, so
// it watches any number of guards.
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
    struct Guard {
        UniqueKernelHandle process;
        UniqueKernelHandle lifeEvent;  // set by the guard at each check
        UniqueKernelHandle report;     // the section of the guard's report
        std::uint32_t processId = 0;
        // Declared after the process: it goes first, before the handle it waits on closes.
        std::unique_ptr<GuardWatch> watch;
    };

    static DWORD WINAPI Handler(DWORD control, DWORD eventType, void* eventData, void* context);
    DWORD HandleControl(DWORD control, DWORD eventType, const void* eventData);
    void SetStatus(DWORD state, DWORD exitCode = NO_ERROR, DWORD waitHint = 0);

    void Write(const std::string& text, std::int32_t type, std::int32_t id);
    void WriteFor(std::uint32_t sessionId, const std::string& text, std::int32_t type,
                  std::int32_t id);
    bool NothingPossibleFor(std::uint32_t sessionId);
    // Hands a list of the sessions to the keeper, with the entry of a failed one.
    void GuardListedSessions(const SessionList& list, ServiceTime now);
    void TakeSessionChanges(ServiceTime now);
    void TakeGuardEnds(ServiceTime now);
    void StartDueGuards(ServiceTime now);
    void OnGuardEnded(std::uint32_t sessionId, ServiceTime now);
    // Reads the guard's report and hands it to the keeper.
    void ReadReport(std::uint32_t sessionId, const Guard& guard, ServiceTime now);
    // Ends the guards that gave no sign of life, and writes the summaries that are due.
    void LookAtGuards(ServiceTime now);
    // Runs the action itself for the sessions whose guards keep ending past the limit.
    void StandInForGuards(ServiceTime now);
    // Ends the session's silent guard and tells the keeper how that went.
    void EndSilentGuard(std::uint32_t sessionId, ServiceTime now);
    void WriteNotes(const std::vector<KeeperNote>& notes, std::string_view errorText = {});
    void ForgetGuard(std::uint32_t sessionId);
    // The session's limit, warning and action from what only administrators write, for the
    // keeper where no guard of the logon can report.
    FallbackSettings AdministeredFallback(std::uint32_t sessionId);
    // What `dozewarden-service.exe status` shows: every session the service knows now.
    ServiceStatus StatusNow(ServiceTime now);
    std::size_t EndAllGuards();
    DWORD Fail(const char* step, DWORD error);

    ServiceSystem& system_;
    std::wstring guardPath_;
    std::wstring directory_;
    std::wstring commandLine_;
    KeeperTimings timings_;
    CleanupTimings cleanupTimings_;
    GuardKeeper keeper_;
    std::optional<SessionCleanup> cleanup_;

    SERVICE_STATUS_HANDLE status_ = nullptr;
    std::atomic<DWORD> checkPoint_ = 0;  // the handler's thread reports status too
    UniqueKernelHandle stopEvent_;
    UniqueKernelHandle sessionEvent_;
    DWORD eventError_ = NO_ERROR;

    // Session changes and resumes, handed from the control handler's thread to the service's.
    std::mutex changesMutex_;
    std::vector<std::pair<DWORD, DWORD>> changes_;  // event type, session id
    bool resumed_ = false;
    bool integrityKeptWritten_ = false;  // the guards run at their users' level (1012)

    // Before the guards: their watches post to it until they are gone.
    GuardEnds ends_;
    std::map<std::uint32_t, Guard> guards_;
    // The user of each session as last seen, for the entries after the user logged off.
    std::map<std::uint32_t, std::string> users_;
    std::atomic<std::size_t> guardCount_ = 0;
};

}  // namespace dozewarden::win32
