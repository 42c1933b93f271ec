#include "settings/Fields.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "settings/Text.h"

namespace dozewarden {

namespace {

// The trimmed text followed by the delimiter, addressed by 1-based character
// positions as both field routines walk it.
class JoinedText {
public:
    JoinedText(std::string_view delimiter, std::string_view text)
        : delimiter_(delimiter),
          text_(Trim(text) + std::string(delimiter)),
          boundaries_(CharacterBoundaries(text_)) {}

    std::size_t Length() const { return boundaries_.size() - 1; }

    // Position of the first delimiter at or after position start; 0 when there is none.
    std::size_t Find(std::size_t start) const {
        const std::string_view text = text_;
        for (std::size_t position = start; position <= Length(); ++position) {
            if (text.substr(boundaries_[position - 1]).starts_with(delimiter_)) return position;
        }
        return 0;
    }

    // The characters from position start on, length of them.
    std::string Piece(std::size_t start, std::size_t length) const {
        const std::size_t from = boundaries_[start - 1];
        return text_.substr(from, boundaries_[start - 1 + length] - from);
    }

private:
    std::string_view delimiter_;
    std::string text_;
    std::vector<std::size_t> boundaries_;
};

}  // namespace

std::int16_t CountFields(std::string_view delimiter, std::string_view text) {
    const JoinedText joined(delimiter, text);
    if (joined.Length() == 1) return 0;
    std::size_t start = 1;
    std::size_t count = 1;
    do {
        const std::size_t position = joined.Find(start);
        // The text always ends in the delimiter, so only a delimiter of several
        // characters can leave nothing to find before the end is reached.
        if (position == 0) break;
        start = position + 1;
        ++count;
    } while (start < joined.Length());
    constexpr auto kMostFields = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    return static_cast<std::int16_t>(std::min(count - 1, kMostFields));
}

std::string GetField(std::string_view delimiter, std::string_view text, std::int16_t n) {
    const JoinedText joined(delimiter, text);
    // Numbering starts at 1, so no field matches a smaller n.
    if (joined.Length() == 1 || n < 1) return {};
    std::size_t start = 1;
    std::int16_t i = 1;
    do {
        const std::size_t position = joined.Find(start);
        if (position == 0) break;  // as in CountFields
        if (i == n) return joined.Piece(start, position - start);
        ++i;
        start = position + 1;
    } while (start < joined.Length());
    return {};
}

}  // namespace dozewarden
