#pragma once

// The one way the program includes <windows.h>.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// <winuser.h> defines ExitWindows as a macro for ExitWindowsEx; the session class
// has a method of that name.
#undef ExitWindows
