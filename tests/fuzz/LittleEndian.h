#pragma once

#include <cstdint>

namespace dozewarden::fuzz {

// The 32-bit number four bytes hold, least significant first.
inline std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace dozewarden::fuzz
