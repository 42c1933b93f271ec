#pragma once

#include <cstdint>
#include <string>

namespace dozewarden::win32 {

// The system's message text for a Windows error code, without the trailing line break;
// "" when there is none.
std::string SystemMessageText(std::uint32_t errorCode);

}  // namespace dozewarden::win32
