#include "window/WindowOperations.h"

namespace dozewarden::win32 {

void MakeTopMost(HWND windowHandle) {
    ::SetWindowPos(windowHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void MakeNotTopMost(HWND windowHandle) {
    ::SetWindowPos(windowHandle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace dozewarden::win32
