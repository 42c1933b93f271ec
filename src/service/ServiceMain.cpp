// The Dozewarden service's entry. Started by the service control manager, it keeps a
// guard (dozewarden.exe, beside this file) running in every session with a logged-on
// user. The guards' options are those of the command line the installer writes to the
// service's Parameters key; without that value, the text after the service's own path on
// its command line.
#include <cstdio>
#include <string>
#include <string_view>

#include "CheckCommand.h"
#include "StatusPipe.h"
#include "GuardService.h"
#include "WindowsServiceSystem.h"
#include "common/ModulePath.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "common/RegistryReader.h"
#include "service/GuardChannel.h"
#include "service/ServiceTexts.h"

namespace {

using dozewarden::kGuardFileName;
using dozewarden::kServiceName;
using dozewarden::win32::FromWide;
using dozewarden::win32::GuardService;
using dozewarden::win32::ModulePath;
using dozewarden::win32::ToWide;

// The guard's full path: the service's own directory and kGuardFileName.
std::wstring GuardPath(const std::wstring& modulePath) {
    const std::size_t slash = modulePath.find_last_of(L"\\/");
    return modulePath.substr(0, slash == std::wstring::npos ? 0 : slash + 1) +
           ToWide(kGuardFileName);
}

// The guards' longest wait between two signs of life, from the Parameters value
// SignOfLifeSeconds (a REG_DWORD of 1 to 60; tests use a few seconds); otherwise a minute,
// the longest a guard waits between two checks anyway.
dozewarden::KeeperTimings ConfiguredTimings() {
    dozewarden::KeeperTimings timings;
    DWORD seconds = 0;
    DWORD size = sizeof(seconds);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, ToWide(dozewarden::kServiceParametersSubkey).c_str(),
                       L"SignOfLifeSeconds", RRF_RT_REG_DWORD, nullptr, &seconds,
                       &size) == ERROR_SUCCESS) {
        // The guards' channel takes the same bounds: a wait outside them no guard accepts.
        if (const auto waitMs = dozewarden::SignOfLifeWaitMs(seconds)) {
            timings.longestWait = static_cast<dozewarden::ServiceTime>(*waitMs);
        }
    }
    return timings;
}

DWORD g_exitCode = 0;

void WINAPI ServiceMain(DWORD, LPWSTR*) {
    // The start parameters of `sc start` are ignored: the options come from the service's
    // configured command line, which only administrators can change.
    const std::wstring modulePath = ModulePath();
    const std::string configured = dozewarden::win32::ReadRegistryValue(
        HKEY_LOCAL_MACHINE, dozewarden::kServiceParametersSubkey,
        dozewarden::kGuardCommandLineValue).text;
    // The path in the value is not used: the guard is always the file beside the service.
    const std::string options(
        configured.empty() ? dozewarden::ArgumentsAfterProgram(FromWide(::GetCommandLineW()),
                                                               FromWide(modulePath))
                           : dozewarden::ArgumentsAfterProgram(configured));
    dozewarden::win32::WindowsServiceSystem system;
    GuardService service(system, GuardPath(modulePath), ToWide(options), ConfiguredTimings());
    g_exitCode = service.Run();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // An administrator's commands in a console; the service control manager starts the
    // service without either word.
    if (argc >= 2 && std::wstring_view(argv[1]) == L"check") {
        const bool json = argc >= 3 && std::wstring_view(argv[2]) == L"--json";
        return dozewarden::win32::RunCheckCommand(json);
    }
    if (argc >= 2 && std::wstring_view(argv[1]) == L"status") {
        const bool json = argc >= 3 && std::wstring_view(argv[2]) == L"--json";
        return dozewarden::win32::RunStatusCommand(json);
    }
    std::wstring name = ToWide(kServiceName);
    const SERVICE_TABLE_ENTRYW table[] = {{name.data(), &ServiceMain}, {nullptr, nullptr}};
    if (!::StartServiceCtrlDispatcherW(table)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
            std::fputs("dozewarden-service.exe runs as a Windows service; install it with the "
                       "Dozewarden MSI and start it with \"net start Dozewarden\".\n"
                       "In an elevated console: \"dozewarden-service.exe check [--json]\" checks "
                       "this machine, \"dozewarden-service.exe status [--json]\" shows what the "
                       "service guards.\n",
                       stderr);
        }
        return static_cast<int>(error);
    }
    return static_cast<int>(g_exitCode);
}
