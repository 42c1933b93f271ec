// Console tool of the installer tests: creates a mutex of the given name, as any program
// of the user's can, and holds it for the given number of seconds.
//   hold_name.exe NAME SECONDS
// Exit code: 0 after holding it, 1 when the name could not be created (or already
// existed), 2 on misuse.
#include <cstdio>
#include <cwchar>

#include "common/Handles.h"
#include "common/WindowsApi.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: hold_name.exe NAME SECONDS\n", stderr);
        return 2;
    }
    const unsigned long seconds = std::wcstoul(argv[2], nullptr, 10);
    const dozewarden::win32::UniqueKernelHandle mutex(::CreateMutexW(nullptr, TRUE, argv[1]));
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "could not create the name: error %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("holding");
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(seconds * 1000));
    return 0;
}
