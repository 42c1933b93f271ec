#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dozewarden::fuzz {

// A slow, plain reading of what the text-to-number conversion promises, kept
// separate from the core's code so a fuzz target can compare the two: blanks
// (U+0020) around either "&H"/"&h" and 1 to 8 hex digits (32-bit two's
// complement) or [sign] digits [. digits] with at least one digit, rounded half
// to even; empty when the text is neither or the value does not fit in 32 bits.
std::optional<std::int32_t> ReferenceTextToNumber(std::string_view text);

}  // namespace dozewarden::fuzz
