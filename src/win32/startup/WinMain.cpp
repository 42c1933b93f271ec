#include "common/WindowsApi.h"
#include "startup/Main.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    return dozewarden::win32::Main(instance, commandLine ? commandLine : L"");
}
