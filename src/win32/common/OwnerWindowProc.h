#pragma once

#include "common/Handles.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// The window procedure of a window that an object of Owner owns: the object, handed to
// CreateWindowExW as lpParam, is stored on WM_NCCREATE (with the handle, in its window_)
// and gets every message through its HandleMessage. Nothing may unwind into the system.
template <typename Owner>
LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* owner =
            static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->window_ = UniqueWindow(window);
    }
    auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return owner->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace dozewarden::win32
