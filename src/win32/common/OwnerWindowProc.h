#pragma once

#include "common/Handles.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// The window procedure of a window that an object of Owner owns: the object, handed to
// CreateWindowExW as lpParam, is stored on WM_NCCREATE (with the handle, in its window_)
// and gets every message through its HandleMessage. Nothing may unwind into the system.
//
// Only the owner ends its window: any process of the desktop can send WM_CLOSE, WM_DESTROY
// and WM_NCDESTROY, so a close is refused and the two destroy messages count only while
// the owner destroys the window itself (its destroying_ set, as its destructor does before
// it resets window_). The last of them forgets the handle, which is gone by then.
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
    switch (message) {
        case WM_CLOSE:
            return 0;
        case WM_DESTROY:
        case WM_NCDESTROY:
            if (!owner->destroying_) {
                return 0;
            }
            if (message == WM_NCDESTROY) {
                ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                (void)owner->window_.Release();
            }
            return ::DefWindowProcW(window, message, wParam, lParam);
        default:
            break;
    }
    try {
        return owner->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace dozewarden::win32
