// Floods the program's windows as a program of the user's could, from several threads at
// once:
//   flooder.exe MILLISECONDS THREADS        posts messages to the hidden window without pause
//   flooder.exe send MILLISECONDS THREADS   sends messages to every window of the program's
//                                           window thread (the hidden one, the warnings and
//                                           their lines), each thread without pause
//   flooder.exe quit MILLISECONDS           every 20 ms posts WM_QUIT to each of those
//                                           windows and to every thread of the program
// Prints how many messages went; exit code 1 when the window cannot be found within 10 s.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <vector>

namespace {

HWND target = nullptr;
DWORD lengthMs = 0;
volatile LONG64 delivered = 0;
std::mutex windowsMutex;
std::vector<HWND> windows;

BOOL CALLBACK AddChild(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK AddTopLevel(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    ::EnumChildWindows(window, AddChild, list);
    return TRUE;
}

// Every window of the thread that owns the hidden window, found anew each time: the
// warnings are made again when the displays change.
std::vector<HWND> FindWindows() {
    std::vector<HWND> found;
    const DWORD thread = ::GetWindowThreadProcessId(target, nullptr);
    ::EnumThreadWindows(thread, AddTopLevel, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> Windows() {
    const std::lock_guard lock(windowsMutex);
    return windows;
}

bool Running(ULONGLONG start) { return ::GetTickCount64() - start < lengthMs; }

DWORD WINAPI Post(void*) {
    const ULONGLONG start = ::GetTickCount64();
    while (Running(start)) {
        if (::PostMessageW(target, WM_APP + 7, 0, 0)) ::InterlockedIncrement64(&delivered);
    }
    return 0;
}

DWORD WINAPI Send(void*) {
    const ULONGLONG start = ::GetTickCount64();
    UINT message = WM_APP;
    while (Running(start)) {
        for (HWND window : Windows()) {
            // A few kinds, as a flood would: private ones, queries the default handling
            // answers, and a paint request.
            message = message == WM_APP + 3 ? WM_APP : message + 1;
            DWORD_PTR result = 0;
            const UINT kinds[] = {message, WM_NULL, WM_GETTEXTLENGTH, WM_NCHITTEST};
            for (const UINT kind : kinds) {
                if (::SendMessageTimeoutW(window, kind, 0, 0, SMTO_NORMAL, 1000, &result)) {
                    ::InterlockedIncrement64(&delivered);
                }
            }
        }
    }
    return 0;
}

// Every thread of the program's process.
std::vector<DWORD> ProgramThreads() {
    std::vector<DWORD> threads;
    DWORD process = 0;
    ::GetWindowThreadProcessId(target, &process);
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process) threads.push_back(entry.th32ThreadID);
    }
    ::CloseHandle(snapshot);
    return threads;
}

DWORD WINAPI Quit(void*) {
    const ULONGLONG start = ::GetTickCount64();
    while (Running(start)) {
        for (HWND window : Windows()) {
            if (::PostMessageW(window, WM_QUIT, 0, 0)) ::InterlockedIncrement64(&delivered);
        }
        for (const DWORD thread : ProgramThreads()) {
            if (::PostThreadMessageW(thread, WM_QUIT, 0, 0)) ::InterlockedIncrement64(&delivered);
        }
        ::Sleep(20);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int next = 1;
    LPTHREAD_START_ROUTINE work = Post;
    const wchar_t* what = L"posted";
    if (argc > 1 && std::wcscmp(argv[1], L"send") == 0) {
        work = Send;
        what = L"sent";
        ++next;
    } else if (argc > 1 && std::wcscmp(argv[1], L"quit") == 0) {
        work = Quit;
        what = L"quits";
        ++next;
    }
    lengthMs = argc > next ? static_cast<DWORD>(std::wcstoul(argv[next], nullptr, 10)) : 10000;
    int threads = argc > next + 1 ? std::max(1, _wtoi(argv[next + 1])) : 6;
    if (work == Quit) threads = 1;
    for (int i = 0; i < 100 && !target; ++i) {
        target = ::FindWindowW(L"DozewardenMain", nullptr);
        if (!target) ::Sleep(100);
    }
    if (!target) {
        std::printf("window=none\n");
        return 1;
    }
    windows = FindWindows();
    std::vector<HANDLE> running;
    for (int i = 0; i < threads; ++i) {
        if (HANDLE thread = ::CreateThread(nullptr, 0, work, nullptr, 0, nullptr)) {
            running.push_back(thread);
        }
    }
    // The windows are looked for again every second while the flood runs.
    while (::WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), TRUE,
                                    1000) == WAIT_TIMEOUT) {
        std::vector<HWND> found = FindWindows();
        const std::lock_guard lock(windowsMutex);
        if (!found.empty()) windows = std::move(found);
    }
    for (HANDLE thread : running) ::CloseHandle(thread);
    std::printf("threads=%zu\nwindows=%zu\n%ls=%lld\n", running.size(), Windows().size(), what,
                static_cast<long long>(delivered));
    return 0;
}
