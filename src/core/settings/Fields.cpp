#include "settings/Fields.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "text/Text.h"

namespace dozewarden {

namespace {

// The trimmed text followed by the delimiter, walked as both field routines walk it:
// character by character, a field ending at each character where the delimiter begins.
// Positions are byte offsets of characters; one pass, no table of positions.
class JoinedText {
public:
    JoinedText(std::string_view delimiter, std::string_view text)
        : delimiter_(delimiter), text_(Trim(text) + std::string(delimiter)) {}

    // The whole text is a single character.
    bool OneCharacter() const { return CharacterSizeAt(text_, 0) == text_.size(); }
    // A field may start at offset: it is not at or past the last character.
    bool Continues(std::size_t offset) const {
        return offset < text_.size() && offset + CharacterSizeAt(text_, offset) < text_.size();
    }
    // Offset of the first delimiter at or after offset; npos when there is none.
    std::size_t Find(std::size_t offset) const {
        const std::string_view text = text_;
        for (; offset < text.size(); offset += CharacterSizeAt(text, offset)) {
            if (text.substr(offset).starts_with(delimiter_)) return offset;
        }
        return std::string_view::npos;
    }
    // Where the next field starts after a delimiter at offset: one character on.
    std::size_t After(std::size_t offset) const { return offset + CharacterSizeAt(text_, offset); }
    std::string Piece(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }

private:
    std::string_view delimiter_;
    std::string text_;
};

// An ASCII delimiter is always a whole character (no byte of a longer UTF-8 sequence is
// below 0x80), so its fields are plain byte ranges of the trimmed text: one search, no copy.
bool IsAsciiCharacter(std::string_view delimiter) {
    return delimiter.size() == 1 && static_cast<unsigned char>(delimiter[0]) < 0x80U;
}

std::string_view TrimmedView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The delimiter at or after start in the trimmed text followed by the delimiter.
std::size_t FindAscii(std::string_view trimmed, char delimiter, std::size_t start) {
    const std::size_t found = trimmed.find(delimiter, start);
    return found == std::string_view::npos ? trimmed.size() : found;
}

}  // namespace

std::int16_t CountFields(std::string_view delimiter, std::string_view text) {
    constexpr auto kMostFields = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    if (IsAsciiCharacter(delimiter)) {
        const std::string_view trimmed = TrimmedView(text);
        if (trimmed.empty()) return 0;
        std::size_t start = 0;
        std::size_t count = 0;
        do {
            start = FindAscii(trimmed, delimiter[0], start) + 1;
            ++count;
        } while (start < trimmed.size() && count < kMostFields);
        return static_cast<std::int16_t>(count);
    }
    const JoinedText joined(delimiter, text);
    if (joined.OneCharacter()) return 0;
    std::size_t start = 0;
    std::size_t count = 1;
    do {
        const std::size_t position = joined.Find(start);
        // The text always ends in the delimiter, so only a delimiter of several
        // characters can leave nothing to find before the end is reached.
        if (position == std::string_view::npos) break;
        start = joined.After(position);
        ++count;
        if (count - 1 >= kMostFields) break;  // the count saturates; no need to walk on
    } while (joined.Continues(start));
    return static_cast<std::int16_t>(std::min(count - 1, kMostFields));
}

std::string GetField(std::string_view delimiter, std::string_view text, std::int16_t n) {
    if (IsAsciiCharacter(delimiter)) {
        const std::string_view trimmed = TrimmedView(text);
        if (trimmed.empty() || n < 1) return {};
        std::size_t start = 0;
        std::int16_t i = 1;
        do {
            const std::size_t position = FindAscii(trimmed, delimiter[0], start);
            if (i == n) return std::string(trimmed.substr(start, position - start));
            ++i;
            start = position + 1;
        } while (start < trimmed.size());
        return {};
    }
    const JoinedText joined(delimiter, text);
    // Numbering starts at 1, so no field matches a smaller n.
    if (joined.OneCharacter() || n < 1) return {};
    std::size_t start = 0;
    std::int16_t i = 1;
    do {
        const std::size_t position = joined.Find(start);
        if (position == std::string_view::npos) break;  // as in CountFields
        if (i == n) return joined.Piece(start, position);
        ++i;
        start = joined.After(position);
    } while (joined.Continues(start));
    return {};
}

}  // namespace dozewarden
