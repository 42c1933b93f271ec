// Console tool of the last-input check: shows whether Wine's last-input time moves with
// each kind of input, so that the program may skip its key scan while it stands still.
//   last-input-check read        print the last-input tick, the current tick and the cursor
//   last-input-check sendinput   read, press and release Shift with SendInput, read again
//   last-input-check inject      only press and release Shift (input from another process)
//   last-input-check hold MS     show a window at 100,100 (300x200) for MS milliseconds, so
//                                that X input over it reaches Wine
// Exit code 0 on success, 1 when a call failed, 2 on misuse.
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

bool Read(const char* prefix) {
    LASTINPUTINFO info{};
    info.cbSize = sizeof(info);
    POINT cursor{};
    if (!::GetLastInputInfo(&info) || !::GetCursorPos(&cursor)) {
        return false;
    }
    Write(std::string(prefix) + "tick=" + std::to_string(info.dwTime) +
          " now=" + std::to_string(::GetTickCount()) + " cursor=" + std::to_string(cursor.x) +
          "," + std::to_string(cursor.y) + "\n");
    return true;
}

// Shift is pressed and released: a key that types nothing anywhere.
bool InjectKey() {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_SHIFT;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return ::SendInput(2, inputs, sizeof(INPUT)) == 2;
}

using OwnedWindow = Owned<HWND, &::DestroyWindow>;

// Pumps messages until the time is up: X events reach Wine only while a thread that
// owns a window reads its queue.
bool Hold(DWORD milliseconds) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"last-input-check";
    ::RegisterClassExW(&windowClass);
    const OwnedWindow window(::CreateWindowExW(0, windowClass.lpszClassName, L"last-input-check",
                                               WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                                               nullptr, nullptr, instance, nullptr));
    if (!window) {
        return false;
    }
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                                    QS_ALLINPUT);
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"read") {
        return Read("") ? 0 : 1;
    }
    if (mode == L"sendinput") {
        if (!Read("before_")) {
            return 1;
        }
        ::Sleep(50);  // so that an updated tick differs from the first reading
        const bool sent = InjectKey();
        ::Sleep(50);
        return Read("after_") && sent ? 0 : 1;
    }
    if (mode == L"inject") {
        return InjectKey() ? 0 : 1;
    }
    if (mode == L"hold" && argc > 2) {
        return Hold(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10))) ? 0 : 1;
    }
    Write("usage: last-input-check read | sendinput | inject | hold MS\n");
    return 2;
}
