#include "text/Text.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace dozewarden {

namespace {

constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One character of UTF-8 text: its code point and how many bytes it takes.
struct Utf8Character {
    char32_t codePoint;
    std::size_t size;
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Decodes the character at offset. A byte that does not begin a well-formed
// sequence (overlong forms, surrogates and values above U+10FFFF included) is
// one character of its own, decoded as U+FFFD.
Utf8Character DecodeUtf8At(std::string_view text, std::size_t offset) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    std::size_t size = 0;
    char32_t codePoint = 0;
    // Range of the second byte; it is narrower than 80..BF after some lead bytes.
    unsigned char secondLow = 0x80U;
    unsigned char secondHigh = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        size = 2;
        codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        size = 3;
        codePoint = lead & 0x0FU;
        if (lead == 0xE0U) secondLow = 0xA0U;
        if (lead == 0xEDU) secondHigh = 0x9FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        size = 4;
        codePoint = lead & 0x07U;
        if (lead == 0xF0U) secondLow = 0x90U;
        if (lead == 0xF4U) secondHigh = 0x8FU;
    } else {
        return {kReplacementCharacter, 1};
    }
    if (text.size() - offset < size || byteAt(1) < secondLow || byteAt(1) > secondHigh) {
        return {kReplacementCharacter, 1};
    }
    for (std::size_t i = 1; i < size; ++i) {
        if (!IsContinuation(byteAt(i))) {
            return {kReplacementCharacter, 1};
        }
        codePoint = (codePoint << 6) | (byteAt(i) & 0x3FU);
    }
    return {codePoint, size};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80U) {
        put(codePoint);
    } else if (codePoint < 0x800U) {
        put(0xC0U | (codePoint >> 6));
        put(0x80U | (codePoint & 0x3FU));
    } else if (codePoint < 0x10000U) {
        put(0xE0U | (codePoint >> 12));
        put(0x80U | ((codePoint >> 6) & 0x3FU));
        put(0x80U | (codePoint & 0x3FU));
    } else {
        put(0xF0U | (codePoint >> 18));
        put(0x80U | ((codePoint >> 12) & 0x3FU));
        put(0x80U | ((codePoint >> 6) & 0x3FU));
        put(0x80U | (codePoint & 0x3FU));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::uint32_t> HexDigitValue(char c) {
    if (IsDigit(c)) return static_cast<std::uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    return std::nullopt;
}

std::uint32_t DigitValue(char c) { return static_cast<std::uint32_t>(c - '0'); }

// "&H" digits: 1 to 8 of them, the bits of a 32-bit two's-complement number.
std::optional<std::int32_t> HexLiteralToNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t bits = 0;
    for (const char c : digits) {
        const auto digit = HexDigitValue(c);
        if (!digit) return std::nullopt;
        bits = (bits << 4) | *digit;
    }
    return static_cast<std::int32_t>(bits);
}

// [sign] digits [. digits], at least one digit, rounded half to even. Worked out on
// the digits themselves, so no binary fraction can move a value across a half.
std::optional<std::int32_t> DecimalToNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;

    // Anything above this magnitude is out of range whatever the rounding does;
    // holding it there keeps the sum from overflowing on long digit runs.
    constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;
    std::uint64_t magnitude = 0;
    for (const char c : whole) {
        if (!IsDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + DigitValue(c);
        if (magnitude > kTooLarge) magnitude = kTooLarge;
    }

    for (const char c : fraction) {
        if (!IsDigit(c)) return std::nullopt;
    }
    if (!fraction.empty()) {
        const std::uint32_t first = DigitValue(fraction.front());
        const bool nonZeroAfterFirst = fraction.find_first_not_of('0', 1) != std::string_view::npos;
        const bool aboveHalf = first > 5 || (first == 5 && nonZeroAfterFirst);
        const bool exactHalf = first == 5 && !nonZeroAfterFirst;
        if (aboveHalf || (exactHalf && magnitude % 2 == 1)) ++magnitude;
    }

    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (negative) {
        if (magnitude > kMax + 1) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string ToLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string ToUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::vector<std::size_t> CharacterBoundaries(std::string_view text) {
    std::vector<std::size_t> boundaries;
    std::size_t offset = 0;
    while (offset < text.size()) {
        boundaries.push_back(offset);
        offset += DecodeUtf8At(text, offset).size;
    }
    boundaries.push_back(text.size());
    return boundaries;
}

std::size_t CharacterSizeAt(std::string_view text, std::size_t offset) {
    return offset < text.size() ? DecodeUtf8At(text, offset).size : 0;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += DecodeUtf8At(text, offset).size) {
        ++count;
    }
    return count;
}

std::string NumberText(std::int64_t value) {
    // Room for the 19 digits of the largest magnitude and a sign.
    char buffer[20];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return std::string(std::begin(buffer), result.ptr);
}

std::optional<std::int32_t> TextToNumber(std::string_view text) {
    const std::string trimmed = Trim(text);
    const std::string_view number = trimmed;
    if (number.size() >= 2 && number[0] == '&' && (number[1] == 'H' || number[1] == 'h')) {
        return HexLiteralToNumber(number.substr(2));
    }
    return DecimalToNumber(number);
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800U && unit <= 0xDBFFU;
        const bool low = unit >= 0xDC00U && unit <= 0xDFFFU;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00U && text[i + 1] <= 0xDFFFU) {
            const char32_t codePoint =
                0x10000U + ((char32_t{unit} - 0xD800U) << 10) + (char32_t{text[i + 1]} - 0xDC00U);
            AppendUtf8(result, codePoint);
            ++i;
        } else if (high || low) {
            AppendUtf8(result, kReplacementCharacter);
        } else {
            AppendUtf8(result, unit);
        }
    }
    return result;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Character character = DecodeUtf8At(text, offset);
        offset += character.size;
        if (character.codePoint < 0x10000U) {
            result.push_back(static_cast<char16_t>(character.codePoint));
        } else {
            const char32_t bits = character.codePoint - 0x10000U;
            result.push_back(static_cast<char16_t>(0xD800U + (bits >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00U + (bits & 0x3FFU)));
        }
    }
    return result;
}

}  // namespace dozewarden
