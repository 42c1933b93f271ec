#include "startup/Main.h"

#include <optional>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "eventlog/EventLogWriter.h"
#include "session/WindowsSession.h"
#include "settings/CommandLine.h"
#include "settings/RegistryReader.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "startup/ComputerName.h"
#include "startup/Guard.h"
#include "startup/ExitCodes.h"
#include "startup/StartupError.h"
#include "window/SystemClock.h"

namespace dozewarden::win32 {
namespace {

// One guard per session: the Run key, a service and a user's own start may all start
// one. "Local\" makes the name the session's own.
constexpr wchar_t kGuardMutexName[] = L"Local\\Dozewarden.Guard";

int RunMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// Start-up cannot go on: says so on screen and returns the exit code, the error's.
int StartupFailed(std::uint32_t errorCode) {
    ::MessageBoxW(nullptr, ToWide(StartupErrorMessage(errorCode)).c_str(), L"Dozewarden",
                  MB_OK | MB_ICONERROR);
    return static_cast<int>(errorCode);
}

}  // namespace

int Main(HINSTANCE instance, std::wstring_view arguments) {
    WindowsEventLog eventLog;

    const UniqueKernelHandle guardMutex(::CreateMutexW(nullptr, FALSE, kGuardMutexName));
    const DWORD mutexError = ::GetLastError();
    if (guardMutex && mutexError == ERROR_ALREADY_EXISTS) {
        return static_cast<int>(kExitCodeAlreadyRunning);
    }

    Settings settings;
    try {
        settings.ComputerName = GetLocalComputerName();
    } catch (const SystemCallError& error) {
        eventLog.WriteEventLogEntry(
            StartupFailedText({"GetComputerNameW", error.Code(), SystemMessage(error.Code())}),
            kEntryError, kEventStartupFailed);
        return StartupFailed(error.Code());
    }
    SettingsSources sources;
    ApplyCommandLine(FromWide(arguments), settings, sources);
    RegistrySettingsReader registry;
    ApplyStoredSettings(registry, settings, sources);

    std::vector<StartupNote> warnings;
    if (registry.KeyFailure()) {
        warnings.push_back({kEventSettingsWarning,
                            UnreadableKeyText("HKEY_CURRENT_USER\\" + registry.Subkey(),
                                              *registry.KeyFailure())});
    }
    if (auto unknown = UnknownActionWarning(settings, sources)) {
        warnings.push_back({kEventSettingsWarning, std::move(*unknown)});
    }
    if (!guardMutex) {
        warnings.push_back({kEventWatchWeakened,
                            GuardMutexMissingText(
                                {"CreateMutexW", mutexError, SystemMessage(mutexError)})});
    }

    SystemClock clock;
    WindowsSession session;
    Guard guard(settings, sources, {clock, eventLog, session});
    if (const auto failure = guard.Start(instance, warnings)) {
        return StartupFailed(failure->error);
    }
    return RunMessageLoop();
}

}  // namespace dozewarden::win32
