// Console tool of the installer tests: ends every process of the given file name with the
// given exit code, as any user can end their own processes with a code of their choice.
//   end_process.exe NAME.exe CODE
// CODE is decimal or 0x-hexadecimal. Exit code: 0 when at least one was ended, 1 when
// none was found, 2 on misuse.
#include <cstdio>
#include <cwchar>
#include <string>

#include "common/Handles.h"
#include "common/WindowsApi.h"

// After <windows.h>, which it relies on.
#include <tlhelp32.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: end_process.exe NAME.exe CODE\n", stderr);
        return 2;
    }
    wchar_t* end = nullptr;
    const unsigned long code = std::wcstoul(argv[2], &end, 0);
    if (end == argv[2] || *end != L'\0') {
        std::fputs("CODE must be a number\n", stderr);
        return 2;
    }
    const dozewarden::win32::UniqueKernelHandle snapshot(
        ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.Get() == INVALID_HANDLE_VALUE) return 2;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    int ended = 0;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        if (::_wcsicmp(entry.szExeFile, argv[1]) != 0) continue;
        const dozewarden::win32::UniqueKernelHandle process(
            ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process && ::TerminateProcess(process.Get(), static_cast<UINT>(code))) ++ended;
    }
    std::printf("%d\n", ended);
    return ended > 0 ? 0 : 1;
}
