#include "window/WindowOperations.h"

namespace dozewarden::win32 {

// SWP_NOACTIVATE: the warning must not take the keyboard focus, or the first keys
// of a returning user would go to a window that is about to hide.
constexpr UINT kKeepPlaceAndFocus = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

void MakeTopMost(HWND windowHandle) {
    ::SetWindowPos(windowHandle, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlaceAndFocus);
}

void MakeNotTopMost(HWND windowHandle) {
    ::SetWindowPos(windowHandle, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlaceAndFocus);
}

}  // namespace dozewarden::win32
