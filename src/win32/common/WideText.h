#pragma once

#include <string>
#include <string_view>

namespace dozewarden::win32 {

// UTF-8 inside, UTF-16 at the API boundary (wchar_t is 16 bits on Windows).
std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);

}  // namespace dozewarden::win32
