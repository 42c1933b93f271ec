#pragma once

#include <string_view>

namespace dozewarden::fuzz {

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates,
// nothing above U+10FFFF. Written apart from the core's decoder so the two check
// each other.
bool IsValidUtf8(std::string_view text);

}  // namespace dozewarden::fuzz
