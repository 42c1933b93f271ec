#pragma once

// The id of the string resource that holds the build's version and commit, as
// "1.1.225 (commit 5f7b354abc)"; both programs' .rc files carry it (version.h).
#define DOZEWARDEN_BUILD_STRING 32000

#ifndef RC_INVOKED
#include <string>

namespace dozewarden::win32 {

// The build text of the running program file, read from its string resource; a program
// file without it (a test's) gives "unknown build".
std::string BuildText();

}  // namespace dozewarden::win32
#endif
