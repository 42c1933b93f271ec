// Posts messages to the program's hidden window without pause, from several threads at
// once, as a program of the user's could: flooder.exe MILLISECONDS THREADS. Prints how
// many it posted; exit code 1 when the window cannot be found within 10 s.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

HWND target = nullptr;
DWORD lengthMs = 0;
volatile LONG64 posted = 0;

DWORD WINAPI Post(void*) {
    const ULONGLONG start = ::GetTickCount64();
    while (::GetTickCount64() - start < lengthMs) {
        if (::PostMessageW(target, WM_APP + 7, 0, 0)) ::InterlockedIncrement64(&posted);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    lengthMs = argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 10000;
    const int threads = argc > 2 ? std::max(1, _wtoi(argv[2])) : 6;
    for (int i = 0; i < 100 && !target; ++i) {
        target = ::FindWindowW(L"DozewardenMain", nullptr);
        if (!target) ::Sleep(100);
    }
    if (!target) {
        std::printf("window=none\n");
        return 1;
    }
    std::vector<HANDLE> running;
    for (int i = 0; i < threads; ++i) {
        if (HANDLE thread = ::CreateThread(nullptr, 0, Post, nullptr, 0, nullptr)) {
            running.push_back(thread);
        }
    }
    ::WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), TRUE, INFINITE);
    for (HANDLE thread : running) ::CloseHandle(thread);
    std::printf("threads=%zu\nposted=%lld\n", running.size(), static_cast<long long>(posted));
    return 0;
}
