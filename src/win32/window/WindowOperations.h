#pragma once

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// Puts the window above all non-topmost windows, without moving or sizing it.
void MakeTopMost(HWND windowHandle);
// Releases it from the topmost band again.
void MakeNotTopMost(HWND windowHandle);

}  // namespace dozewarden::win32
