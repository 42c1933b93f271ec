#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "GuardStarter.h"
#include "ServiceApi.h"
#include "common/WindowsApi.h"
#include "service/GuardReport.h"
#include "service/SessionCleanup.h"

namespace dozewarden::win32 {

// What the service asks of Windows, beside the clean-up's part: the seam through which
// tests and the bench drive the service's loop with simulated sessions and guards. A
// guard's process handle only needs to be waitable: a simulated guard may be an event.
class ServiceSystem : public CleanupSystem {
public:
    // The session at the console; 0xFFFFFFFF when none is.
    virtual std::uint32_t ConsoleSessionId() = 0;
    // channel: what the guard is told (its life event is made by the start and returned in
    // GuardStart; a simulated guard may have none).
    virtual GuardStart StartGuard(std::uint32_t sessionId, const std::wstring& guardPath,
                                  const std::wstring& commandLine, const std::wstring& directory,
                                  const GuardChannel& channel) = 0;
    // Whether the guard set its life event since the last look (the look takes the sign).
    // A guard without one (a simulated guard) always has.
    virtual bool TakeSignOfLife(HANDLE lifeEvent) {
        return lifeEvent == nullptr ||
               ServiceCalls().WaitForSingleObject(lifeEvent, 0) == WAIT_OBJECT_0;
    }
    // The guard's report as it stands in its section (see GuardReport): empty while none is
    // written, torn, or when the section cannot be read. A simulated guard has none.
    virtual std::optional<GuardReport> ReadGuardReport(std::uint32_t sessionId, HANDLE section) {
        (void)sessionId;
        if (section == nullptr) return std::nullopt;
        void* view =
            ServiceCalls().MapViewOfFile(section, FILE_MAP_READ, 0, 0, sizeof(ReportBlock));
        if (view == nullptr) return std::nullopt;
        std::optional<GuardReport> report = ReadReport(static_cast<const std::uint64_t*>(view));
        ::UnmapViewOfFile(view);
        return report;
    }
    // Disconnects the session from its client (WTSDisconnectSession): the service's stand-in
    // for a lock; the failure when Windows refuses.
    virtual std::optional<CallFailure> DisconnectSession(std::uint32_t sessionId) = 0;
    // The exit code of a guard that ended, or the error of asking for it.
    virtual std::uint32_t GuardExitCode(HANDLE process) = 0;
    // Ends a guard by force; the failure when it could not (a guard that has ended already
    // is no failure).
    virtual std::optional<CallFailure> EndGuard(HANDLE process, std::uint32_t exitCode) = 0;
};

}  // namespace dozewarden::win32
