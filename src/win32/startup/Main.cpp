#include "startup/Main.h"

#include <array>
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
#include "settings/SettingsWatch.h"
#include "service/GuardChannel.h"
#include "settings/StoredSettings.h"
#include "startup/ComputerName.h"
#include "startup/Guard.h"
#include "startup/MessageLoop.h"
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

// The settings as the command line and the three stored layers make them, with the
// warnings about what could not be read or used.
struct BuiltSettings {
    Settings settings;
    SettingsSources sources;
    std::vector<StartupNote> warnings;
};

// Where the stored layers live, in the order they apply (see StoredSettingsLayers).
struct StoredKey {
    HKEY root;
    const char* rootName;
    std::string_view subkey;
};
const StoredKey kUserKey{HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kSettingsSubkey};
const StoredKey kUserPolicyKey{HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kPolicySubkey};
const StoredKey kComputerPolicyKey{HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kPolicySubkey};

BuiltSettings BuildSettings(const std::string& computerName, const std::string& arguments) {
    BuiltSettings built;
    built.settings.ComputerName = computerName;
    ApplyCommandLine(arguments, built.settings, built.sources);
    std::array<RegistrySettingsReader, 3> readers = {
        RegistrySettingsReader(kUserKey.root, std::string(kUserKey.subkey)),
        RegistrySettingsReader(kUserPolicyKey.root, std::string(kUserPolicyKey.subkey)),
        RegistrySettingsReader(kComputerPolicyKey.root, std::string(kComputerPolicyKey.subkey)),
    };
    ApplyStoredSettings(StoredSettingsLayers{readers[0], readers[1], readers[2]}, built.settings,
                        built.sources);
    const std::array<const StoredKey*, 3> keys = {&kUserKey, &kUserPolicyKey, &kComputerPolicyKey};
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].KeyFailure()) {
            built.warnings.push_back(
                {kEventSettingsWarning,
                 UnreadableKeyText(std::string(keys[i]->rootName) + "\\" + readers[i].Subkey(),
                                   *readers[i].KeyFailure())});
        }
    }
    if (auto unknown = UnknownActionWarning(built.settings, built.sources)) {
        built.warnings.push_back({kEventSettingsWarning, std::move(*unknown)});
    }
    return built;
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
            StartupFailedText({"GetComputerNameW", error.Code(), SystemMessage(error.Code())}),
            kEntryError, kEventStartupFailed);
        return StartupFailed(error.Code(), byService);
    }
    const std::string options = FromWide(arguments);
    BuiltSettings built = BuildSettings(computerName, options);
    // The one settings object the guard's parts read; a change of the stored values
    // assigns new values into it between two checks.
    Settings settings = built.settings;
    std::vector<StartupNote> warnings = std::move(built.warnings);
    if (!guardMutex && !nameHeld) {
        warnings.push_back({kEventWatchWeakened,
                            GuardMutexMissingText(
                                {"CreateMutexW", mutexError, SystemMessage(mutexError)})});
    }

    SystemClock clock;
    WindowsSession session;
    Guard guard(settings, built.sources, {clock, eventLog, session}, channel);

    // A policy update (or a change of the user's key) takes effect while the guard runs.
    SettingsSources sources = built.sources;
    SettingsWatch watch({WatchedKey{kUserKey.root, std::string(kUserKey.subkey)},
                         WatchedKey{kUserPolicyKey.root, std::string(kUserPolicyKey.subkey)},
                         WatchedKey{kComputerPolicyKey.root, std::string(kComputerPolicyKey.subkey)}},
                        [&] {
                            BuiltSettings fresh = BuildSettings(computerName, options);
                            if (fresh.settings == settings && fresh.sources == sources) return;
                            settings = fresh.settings;
                            sources = fresh.sources;
                            guard.SettingsChanged(sources);
                        });
    if (const auto failure = watch.Start()) {
        warnings.push_back({kEventWatchWeakened, PolicyUnwatchedText(*failure)});
    }

    if (const auto failure = guard.Start(instance, warnings)) {
        return StartupFailed(failure->error, byService);
    }
    LoopWaiter* const waiters[] = {&watch};
    return RunMessageLoop(waiters);
}

}  // namespace dozewarden::win32
