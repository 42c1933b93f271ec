// Console tool of the call trace: repeats one kind of call and prints its wall time and
// the calling thread's CPU time per call. The bench script measures the wineserver's
// CPU around each run, so a call's share of server time is seen as well.
//   call-cost CASE COUNT      CASE: one of the names printed by "call-cost list"
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

#include "Owned.h"

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

using OwnedWindow = Owned<HWND, &::DestroyWindow>;

// A hidden popup with one static child, as the program's warning window has.
struct Target {
    OwnedWindow window;
    HWND label = nullptr;  // destroyed with its parent
};

Target CreateTarget() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"call-cost";
    ::RegisterClassExW(&windowClass);
    Target target{OwnedWindow(::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName,
                                                L"call-cost", WS_POPUP, 0, 0, 400, 220, nullptr,
                                                nullptr, instance, nullptr))};
    target.label = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0,
                                     400, 100, target.window.Get(), nullptr, instance, nullptr);
    return target;
}

volatile ULONG_PTR sink;

void CallOnce(const std::wstring& name, const Target& target, unsigned index) {
    if (name == L"none") {
        sink = index;
    } else if (name == L"GetLastInputInfo") {
        LASTINPUTINFO info{};
        info.cbSize = sizeof(info);
        ::GetLastInputInfo(&info);
        sink = info.dwTime;
    } else if (name == L"GetCursorPos") {
        POINT point{};
        ::GetCursorPos(&point);
        sink = static_cast<ULONG_PTR>(point.x);
    } else if (name == L"GetAsyncKeyState") {
        sink = static_cast<ULONG_PTR>(::GetAsyncKeyState(static_cast<int>(1 + index % 256)));
    } else if (name == L"GetTickCount64") {
        sink = ::GetTickCount64();
    } else if (name == L"SetWindowTextW") {
        // A new text every time, as a once-a-second status line would be.
        const std::wstring text = std::to_wstring(index) + L" second(s) have passed on idle";
        ::SetWindowTextW(target.label, text.c_str());
    } else if (name == L"InvalidateRect") {
        ::InvalidateRect(target.label, nullptr, TRUE);
    }
}

constexpr const char* kCases =
    "none GetLastInputInfo GetCursorPos GetAsyncKeyState GetTickCount64 SetWindowTextW "
    "InvalidateRect";

ULONGLONG ThreadCpu100ns() {
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto value = [](FILETIME time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return value(kernel) + value(user);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring name = argc > 1 ? argv[1] : L"";
    if (name == L"list" || argc < 3) {
        Write(std::string(kCases) + "\n");
        return argc < 3 && name != L"list" ? 2 : 0;
    }
    const unsigned count = static_cast<unsigned>(std::wcstoul(argv[2], nullptr, 10));
    const Target target = CreateTarget();
    if (!target.window || !target.label) {
        return 1;
    }
    for (unsigned index = 0; index < 100; ++index) {
        CallOnce(name, target, index);  // warm up
    }
    LARGE_INTEGER frequency{}, start{}, stop{};
    ::QueryPerformanceFrequency(&frequency);
    const ULONGLONG cpuStart = ThreadCpu100ns();
    ::QueryPerformanceCounter(&start);
    for (unsigned index = 0; index < count; ++index) {
        CallOnce(name, target, index);
    }
    ::QueryPerformanceCounter(&stop);
    const ULONGLONG cpu = ThreadCpu100ns() - cpuStart;
    const double wallNs = static_cast<double>(stop.QuadPart - start.QuadPart) * 1e9 /
                          static_cast<double>(frequency.QuadPart);
    const double perCall = count != 0 ? 1.0 / count : 0.0;
    Write("case=" + std::string(name.begin(), name.end()) + " calls=" + std::to_string(count) +
          " wall_ns_per_call=" + std::to_string(static_cast<long long>(wallNs * perCall)) +
          " thread_cpu_ns_per_call=" +
          std::to_string(static_cast<long long>(static_cast<double>(cpu) * 100.0 * perCall)) +
          "\n");
    return 0;
}
