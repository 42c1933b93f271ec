#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dozewarden {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// Largest value taken, in UTF-16 units including the terminating NUL.
inline constexpr std::size_t kRegistryValueLimitUnits = 1024;

// Turns the bytes of a registry value (as the wide query returns them) into text:
// REG_SZ as UTF-8 text up to its first NUL, REG_DWORD as "&h" + upper-case hex of
// its bytes most significant first with a zero top byte left out, "" otherwise.
std::string DecodeRegistryValue(std::uint32_t type, std::span<const std::uint8_t> data);

// Largest list value taken, in UTF-16 units including the terminating NULs: lists of
// groups or programs may be longer than a text, but stay bounded.
inline constexpr std::size_t kRegistryListLimitUnits = 32768;

// Turns the bytes of a list value into its entries: REG_MULTI_SZ as its strings up to
// the empty one that ends the list, REG_SZ as one entry, any other type as no entry.
// Each entry is trimmed of blanks; entries left empty are dropped.
std::vector<std::string> DecodeRegistryList(std::uint32_t type, std::span<const std::uint8_t> data);

}  // namespace dozewarden
