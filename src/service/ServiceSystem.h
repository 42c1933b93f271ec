#pragma once

#include <cstdint>
#include <string>

#include "GuardStarter.h"
#include "common/WindowsApi.h"
#include "service/SessionCleanup.h"

namespace dozewarden::win32 {

// What the service asks of Windows, beside the clean-up's part: the seam through which
// tests and the bench drive the service's loop with simulated sessions and guards. A
// guard's process handle only needs to be waitable: a simulated guard may be an event.
class ServiceSystem : public CleanupSystem {
public:
    // The session at the console; 0xFFFFFFFF when none is.
    virtual std::uint32_t ConsoleSessionId() = 0;
    virtual GuardStart StartGuard(std::uint32_t sessionId, const std::wstring& guardPath,
                                  const std::wstring& commandLine,
                                  const std::wstring& directory) = 0;
    // The exit code of a guard that ended, or the error of asking for it.
    virtual std::uint32_t GuardExitCode(HANDLE process) = 0;
    // Ends a guard by force; true when it was ended.
    virtual bool EndGuard(HANDLE process, std::uint32_t exitCode) = 0;
};

}  // namespace dozewarden::win32
