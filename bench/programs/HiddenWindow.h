#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "Owned.h"

// What every reference program has: one never-shown popup window and a message loop,
// shaped like the program's own hidden warning window.
using OwnedWindow = Owned<HWND, &::DestroyWindow>;

inline OwnedWindow CreateHiddenWindow(HINSTANCE instance, const wchar_t* className,
                                      WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    ::RegisterClassExW(&windowClass);
    return OwnedWindow(::CreateWindowExW(WS_EX_TOOLWINDOW, className, className, WS_POPUP, 0, 0,
                                         400, 220, nullptr, nullptr, instance, nullptr));
}

inline int RunMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
