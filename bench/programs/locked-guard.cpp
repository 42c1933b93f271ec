// The program as it runs behind the lock screen. Under Wine LockWorkStation is a stub
// that fails, so the program would retry with its warning up; this entry point lets the
// call succeed, through the program's table of calls, and then runs the program exactly
// as dozewarden.exe's own entry point does. Built only for the bench (idle-cost.sh).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "common/Api.h"
#include "startup/Main.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    dozewarden::win32::Api().LockWorkStation = []() -> BOOL { return TRUE; };
    return dozewarden::win32::Main(instance, commandLine ? commandLine : L"");
}
