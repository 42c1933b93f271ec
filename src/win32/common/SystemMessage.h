#pragma once

#include <cstdint>
#include <string>

namespace dozewarden::win32 {

// The system's text for an error code, without its line break; "" when it has none.
std::string SystemMessage(std::uint32_t error);

}  // namespace dozewarden::win32
