#pragma once

#include <string>

namespace dozewarden::win32 {

// The user's display language (GetUserDefaultUILanguage) as a locale name such as
// "de-DE"; empty when the system cannot name it.
std::string UserDisplayLanguage();

}  // namespace dozewarden::win32
