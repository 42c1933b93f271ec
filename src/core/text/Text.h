#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text routines shared by the settings sources, the window and the event texts.
// Text is UTF-8 throughout; "characters" are Unicode code points.
namespace dozewarden {

// Removes leading and trailing blanks (U+0020 only).
std::string Trim(std::string_view text);

// ASCII case mapping; other characters are left as they are.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// Number of characters (code points) in UTF-8 text; a malformed byte counts as one.
std::size_t CharacterCount(std::string_view text);

// Bytes of the character that begins at offset (1 for a malformed byte); 0 at the end.
std::size_t CharacterSizeAt(std::string_view text, std::size_t offset);

// Byte offsets at which the characters of UTF-8 text begin, then text.size(), so
// character k spans [result[k], result[k + 1]). A malformed byte is one character.
std::vector<std::size_t> CharacterBoundaries(std::string_view text);

// Decimal digits with a leading minus for negative values.
std::string NumberText(std::int64_t value);

// Text-to-number conversion: optional blanks around a decimal number with optional
// sign and fraction (rounded half to even), or "&H"/"&h" with 1 to 8 hex digits
// read as 32-bit two's complement. Empty when the text is no number or the value
// does not fit in 32 bits.
std::optional<std::int32_t> TextToNumber(std::string_view text);

// UTF-16 <-> UTF-8; malformed input becomes U+FFFD, so the result is always valid.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace dozewarden
