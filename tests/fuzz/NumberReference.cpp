#include "NumberReference.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace dozewarden::fuzz {

namespace {

bool AllOf(std::string_view text, bool (*test)(char)) {
    return std::all_of(text.begin(), text.end(), test);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::int32_t> HexReference(std::string_view digits) {
    if (digits.empty() || digits.size() > 8 || !AllOf(digits, IsHexDigit)) return std::nullopt;
    std::uint32_t bits = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    return static_cast<std::int32_t>(bits);
}

// Compares the fraction digits, read as 0.digits, with one half: -1, 0 or 1.
int CompareWithHalf(std::string_view fraction) {
    std::string digits(fraction);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits == "5") return 0;
    // Strings of digits without trailing zeros order as the fractions they write.
    return digits < "5" ? -1 : 1;
}

std::optional<std::int32_t> DecimalReference(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!AllOf(whole, IsDecimalDigit) || !AllOf(fraction, IsDecimalDigit)) return std::nullopt;

    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    // Eleven significant digits make at least 10^10, out of range whatever the rounding.
    if (whole.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (!fraction.empty()) {
        const int half = CompareWithHalf(fraction);
        if (half > 0 || (half == 0 && value % 2 == 1)) ++value;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> ReferenceTextToNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        return HexReference(text.substr(2));
    }
    return DecimalReference(text);
}

}  // namespace dozewarden::fuzz
