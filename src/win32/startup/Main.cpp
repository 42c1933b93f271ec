#include "startup/Main.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "common/EventLogWriter.h"
#include "session/WindowsSession.h"
#include "service/GuardChannel.h"
#include "settings/CommandLine.h"
#include "common/RegistryReader.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "common/SettingsWatch.h"
#include "settings/SettingsLayers.h"
#include "settings/StoredSettings.h"
#include "startup/ComputerName.h"
#include "startup/Guard.h"
#include "startup/ExitCodes.h"
#include "startup/StartupError.h"
#include "window/SystemClock.h"

namespace dozewarden::win32 {
namespace {

// One guard per session for guards started by hand: a copy started while another guard
// holds this name ends at once. The service's guards do not yield to it (a program of the
// user's could hold the name first); the service itself keeps one guard per session.
// "Local\" makes the name the session's own.
constexpr wchar_t kGuardMutexName[] = L"Local\\Dozewarden.Guard";

// What the service gave this guard in its environment; empty for a guard started by hand.
std::optional<GuardChannel> ChannelFromService() {
    const std::wstring name = ToWide(kGuardChannelVariable);
    wchar_t value[256];
    const DWORD length = ::GetEnvironmentVariableW(name.c_str(), value, std::size(value));
    if (length == 0 || length >= std::size(value)) return std::nullopt;
    return ParseGuardChannel(FromWide(value));
}

// Where the stored layers live, in the order they apply (see StoredSettingsLayers).
const WatchedKey kUserKey{HKEY_CURRENT_USER, std::string(kSettingsSubkey)};
const WatchedKey kUserPolicyKey{HKEY_CURRENT_USER, std::string(kPolicySubkey)};
const WatchedKey kComputerPolicyKey{HKEY_LOCAL_MACHINE, std::string(kPolicySubkey)};

// The settings as the command line and the three stored layers make them now, with the
// warnings about what could not be read or used.
LayeredSettings ReadSettings(const std::string& computerName, const std::string& arguments) {
    RegistrySettingsReader userKey(kUserKey.root, kUserKey.subkey);
    RegistrySettingsReader userPolicy(kUserPolicyKey.root, kUserPolicyKey.subkey);
    RegistrySettingsReader computerPolicy(kComputerPolicyKey.root, kComputerPolicyKey.subkey);
    return LayerSettings(computerName, arguments, {userKey, userPolicy, computerPolicy});
}

// Start-up cannot go on: says so on screen and returns the exit code, the error's. A
// guard of the service's shows nothing (nobody may be there to close a message, and the
// guard would wait behind it): its error entry is written, and the service starts another.
int StartupFailed(std::uint32_t errorCode, bool startedByService) {
    if (!startedByService) {
        ::MessageBoxW(nullptr, ToWide(StartupErrorMessage(errorCode)).c_str(), L"Dozewarden",
                      MB_OK | MB_ICONERROR);
    }
    return static_cast<int>(errorCode);
}

}  // namespace

int Main(HINSTANCE instance, std::wstring_view arguments) {
    WindowsEventLog eventLog;
    const std::optional<GuardChannel> channel = ChannelFromService();
    const bool byService = channel.has_value();

    // Only the right to wait is asked for: another guard's name may grant no more.
    const UniqueKernelHandle guardMutex(
        ::CreateMutexExW(nullptr, kGuardMutexName, 0, SYNCHRONIZE));
    const DWORD mutexError = ::GetLastError();
    const bool nameHeld = guardMutex ? mutexError == ERROR_ALREADY_EXISTS
                                     : mutexError == ERROR_ACCESS_DENIED;
    if (nameHeld && !byService) {
        return static_cast<int>(kExitCodeAlreadyRunning);
    }

    std::string computerName;
    try {
        computerName = GetLocalComputerName();
    } catch (const SystemCallError& error) {
        eventLog.WriteEventLogEntry(
            StartupFailedText(FailureOf("GetComputerNameW", error.Code())),
            kEntryError, kEventStartupFailed);
        return StartupFailed(error.Code(), byService);
    }
    const std::string options = FromWide(arguments);
    LayeredSettings current = ReadSettings(computerName, options);
    // The one settings object the guard's parts read; a change of the stored values
    // assigns new values into it between two checks.
    Settings settings = current.settings;
    std::vector<StartupNote> warnings = current.warnings;
    if (!guardMutex && !nameHeld) {
        warnings.push_back(
            {kEventWatchWeakened, GuardMutexMissingText(FailureOf("CreateMutexW", mutexError))});
    }

    SystemClock clock;
    WindowsSession session;
    Guard guard(settings, current.sources,
                {clock, eventLog, session, nullptr, nullptr, nullptr, std::nullopt}, channel);

    // A policy update (or a change of the user's key) takes effect while the guard runs.
    // The watch waits on the checks' thread: its changes come between two checks.
    SettingsWatch watch({kUserKey, kUserPolicyKey, kComputerPolicyKey}, [&] {
        LayeredSettings fresh = ReadSettings(computerName, options);
        if (!CompareSettings(current, fresh).changed) return;
        current = std::move(fresh);
        settings = current.settings;
        guard.SettingsChanged(current);
    }, [&](const CallFailure& failure) {
        eventLog.WriteEventLogEntry(WatchRearmFailedText(failure), kEntryWarning,
                                    kEventWatchRearmFailed);
    });
    if (const auto failure = watch.Start()) {
        warnings.push_back({kEventWatchWeakened, PolicyUnwatchedText(*failure)});
    }

    if (const auto failure = guard.Start(instance, warnings)) {
        return StartupFailed(failure->error, byService);
    }
    if (const auto failure = guard.StartChecking(watch.Waiters())) {
        return StartupFailed(failure->error, byService);
    }
    // The window's thread from here on. The guard ends only by its own decision: its
    // action (a log-off ends the process), a failed start, or the session's end; no
    // message of another program's ends it.
    guard.RunWindow();
    return 0;
}

}  // namespace dozewarden::win32
