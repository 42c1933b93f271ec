// Console tool of the installer tests: ends every process of the given file name again
// and again, as a program of the user's could, every EVERY_MS milliseconds for FOR_MS.
//   keep_ending.exe NAME.exe CODE EVERY_MS FOR_MS
// CODE is decimal or 0x-hexadecimal. Prints how many processes it ended. Exit code: 0, or
// 2 on misuse.
#include <cstdio>
#include <cwchar>

#include "common/Handles.h"
#include "common/WindowsApi.h"

// After <windows.h>, which it relies on.
#include <tlhelp32.h>

namespace {

bool Number(const wchar_t* text, unsigned long& value) {
    wchar_t* end = nullptr;
    value = std::wcstoul(text, &end, 0);
    return end != text && *end == L'\0';
}

int EndAll(const wchar_t* name, unsigned long code) {
    const dozewarden::win32::UniqueKernelHandle snapshot(
        ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.Get() == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    int ended = 0;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        if (::_wcsicmp(entry.szExeFile, name) != 0) continue;
        const dozewarden::win32::UniqueKernelHandle process(
            ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process && ::TerminateProcess(process.Get(), static_cast<UINT>(code))) ++ended;
    }
    return ended;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long code = 0;
    unsigned long every = 0;
    unsigned long duration = 0;
    if (argc != 5 || !Number(argv[2], code) || !Number(argv[3], every) ||
        !Number(argv[4], duration) || every == 0) {
        std::fputs("usage: keep_ending.exe NAME.exe CODE EVERY_MS FOR_MS\n", stderr);
        return 2;
    }
    const ULONGLONG start = ::GetTickCount64();
    int ended = 0;
    for (ULONGLONG next = start + every; next <= start + duration; next += every) {
        const ULONGLONG now = ::GetTickCount64();
        if (next > now) ::Sleep(static_cast<DWORD>(next - now));
        ended += EndAll(argv[1], code);
    }
    std::printf("%d\n", ended);
    return 0;
}
