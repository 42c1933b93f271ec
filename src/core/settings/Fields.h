#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Delimited fields of a text, as the command-line options are split. Positions
// count characters. The delimiter is meant to be a single character: after a
// longer one, the next field starts at its second character.
namespace dozewarden {

// Number of fields in the trimmed text; a trailing delimiter adds no field, an
// empty text has none. Saturates at the largest 16-bit count.
std::int16_t CountFields(std::string_view delimiter, std::string_view text);

// Field n (counted from 1) of the trimmed text; empty when there is no such field.
std::string GetField(std::string_view delimiter, std::string_view text, std::int16_t n);

}  // namespace dozewarden
