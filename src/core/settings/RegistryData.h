#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dozewarden {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

// Largest value taken, in UTF-16 units including the terminating NUL.
inline constexpr std::size_t kRegistryValueLimitUnits = 1024;

// Turns the bytes of a registry value (as the wide query returns them) into text:
// REG_SZ as UTF-8 text up to its first NUL, REG_DWORD as "&h" + upper-case hex of
// its bytes most significant first with a zero top byte left out, "" otherwise.
std::string DecodeRegistryValue(std::uint32_t type, std::span<const std::uint8_t> data);

}  // namespace dozewarden
