#pragma once

#include <string_view>

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// Reads the settings, loads the hidden warning window and runs until the session
// ends. arguments is the raw text after the program's name. Returns the exit code.
int Main(HINSTANCE instance, std::wstring_view arguments);

}  // namespace dozewarden::win32
