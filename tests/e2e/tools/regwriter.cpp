// Console tool of the end-to-end tests: another program that keeps writing the registry,
// as browsers write under HKEY_CURRENT_USER\Software many times a second.
//   regwriter SUBKEY MS INTERVAL [HKLM]   for MS milliseconds, every INTERVAL milliseconds,
//                                  a new REG_DWORD "Churn" under HKEY_CURRENT_USER\SUBKEY
//                                  (HKEY_LOCAL_MACHINE\SUBKEY with HKLM)
// Prints the number of writes; exit code 0 when every write worked, 1 when one failed,
// 2 on misuse.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && !(argc == 5 && std::wcscmp(argv[4], L"HKLM") == 0)) {
        return 2;
    }
    const HKEY root = argc == 5 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const ULONGLONG length = std::wcstoull(argv[2], nullptr, 10);
    const auto interval = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root, argv[1], 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
        return 1;
    }
    const ULONGLONG end = ::GetTickCount64() + length;
    DWORD writes = 0;
    bool failed = false;
    while (::GetTickCount64() < end) {
        ++writes;
        failed |= ::RegSetValueExW(key, L"Churn", 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&writes),
                                   sizeof(writes)) != ERROR_SUCCESS;
        ::Sleep(interval);
    }
    ::RegCloseKey(key);
    const std::string line = "writes=" + std::to_string(writes) + "\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()),
                &written, nullptr);
    return failed ? 1 : 0;
}
