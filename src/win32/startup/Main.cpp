#include "startup/Main.h"

#include "common/WideText.h"
#include "settings/CommandLine.h"
#include "settings/RegistryReader.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "startup/ComputerName.h"
#include "startup/StartupError.h"
#include "window/frmMain.h"

namespace dozewarden::win32 {
namespace {

int RunMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

int Main(HINSTANCE instance, std::wstring_view arguments) {
    Settings settings;
    try {
        settings.ComputerName = GetLocalComputerName();
    } catch (const SystemCallError& error) {
        ::MessageBoxW(nullptr, ToWide(StartupErrorMessage(error.Code())).c_str(), L"Dozewarden",
                      MB_OK | MB_ICONERROR);
        return static_cast<int>(error.Code());
    }
    SettingsSources sources;
    ApplyCommandLine(FromWide(arguments), settings, sources);
    RegistrySettingsReader registry;
    ApplyStoredSettings(registry, settings, sources);

    const frmMain window(instance, settings, sources);
    if (!window.Loaded()) {
        return 1;
    }
    return RunMessageLoop();
}

}  // namespace dozewarden::win32
