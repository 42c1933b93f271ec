#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "service/GuardKeeper.h"

namespace dozewarden::win32 {

// The running service: reports its status to the service control manager, takes its
// controls and session changes, and starts and watches the guards as the core's
// GuardKeeper decides. Between events it sleeps in one wait on its events and the
// guards' process handles.
class GuardService {
public:
    // guardPath: dozewarden.exe beside the service; options: what follows the guard's path;
    // timings: as the service's Parameters key sets them (the longest wait of the guards).
    GuardService(std::wstring guardPath, std::wstring options, KeeperTimings timings);

    GuardService(const GuardService&) = delete;
    GuardService& operator=(const GuardService&) = delete;

    // The body of ServiceMain: registers the handler, runs until stopped, and reports the
    // end. Returns the service's exit code (0, or the error that stopped it).
    DWORD Run();

private:
    struct Guard {
        UniqueKernelHandle process;
        UniqueKernelHandle lifeEvent;  // set by the guard at each check
        std::uint32_t processId = 0;
    };

    static DWORD WINAPI Handler(DWORD control, DWORD eventType, void* eventData, void* context);
    DWORD HandleControl(DWORD control, DWORD eventType, const void* eventData);
    void SetStatus(DWORD state, DWORD exitCode = NO_ERROR, DWORD waitHint = 0);

    void GuardFoundSessions(ServiceTime now);
    void TakeSessionChanges(ServiceTime now);
    void StartDueGuards(ServiceTime now);
    void OnGuardEnded(std::uint32_t sessionId, ServiceTime now);
    // Ends the guards that gave no sign of life, and writes the summaries that are due.
    void LookAtGuards(ServiceTime now);
    void WriteNotes(const std::vector<KeeperNote>& notes, std::string_view errorText = {});
    std::size_t EndAllGuards();
    DWORD Fail(const char* step, DWORD error);

    std::wstring guardPath_;
    std::wstring directory_;
    std::wstring commandLine_;
    KeeperTimings timings_;
    GuardKeeper keeper_;

    SERVICE_STATUS_HANDLE status_ = nullptr;
    std::atomic<DWORD> checkPoint_ = 0;  // the handler's thread reports status too
    UniqueKernelHandle stopEvent_;
    UniqueKernelHandle sessionEvent_;

    // Session changes, handed from the control handler's thread to the service's.
    std::mutex changesMutex_;
    std::vector<std::pair<DWORD, DWORD>> changes_;  // event type, session id

    std::map<std::uint32_t, Guard> guards_;
    // The user of each session as last seen, for the entries after the user logged off.
    std::map<std::uint32_t, std::string> users_;
};

}  // namespace dozewarden::win32
