#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "window/WarningLayout.h"

namespace dozewarden {

// The smallest size, in tenths of a point, that a line's text may be shrunk
// to so that all of it fits: below about 8 points a warning is no longer read at a glance.
inline constexpr int kSmallestFontPointTenths = 80;

// The smallest character height in pixels a text is drawn in at all: one that does not fit
// at the smallest size even with its words broken shrinks on to this rather than be cut off.
inline constexpr int kLeastFontPixels = 4;

// The largest character height from largest down to smallest at which fits says the
// text fits its line; smallest when none does. fits must hold for every height below
// one at which it holds (a smaller font never needs more room).
int FittingFontHeight(int largest, int smallest, const std::function<bool(int)>& fits);

// What the system's text library says of each UTF-16 unit of a text: whether a line may
// start there (a soft break before it), whether a character starts there (not the second
// half of a surrogate pair, not a combining mark), and whether it is white space. The
// library judges each run of one script on its own, so of the first unit of a run
// (runStart) it cannot say whether a line may start there.
struct SystemBreak {
    bool softBreak = false;
    bool charStop = true;
    bool whiteSpace = false;
    bool runStart = false;
    bool operator==(const SystemBreak&) const = default;
};

// How a line may end before a unit of a text, weakest first.
enum class BreakKind : std::uint8_t {
    kNone,       // inside a character: never
    kCharacter,  // between the characters of one word: only when the word alone is too long
    kIdeograph,  // between East Asian characters of one phrase, where those scripts break
    kWord,       // between words, or after a phrase's punctuation
    kLine,       // after a line feed: always
};

// The break before each unit of text (the first unit's is kNone), from the system's
// opportunities and what each script asks beyond them: Korean is written in words with
// spaces between them, so the syllables of one word stay together; a word in katakana
// (with its prolonged sound marks and small kana) stays together; between Han characters,
// and between kana of one run, a line may end, but preferably after punctuation or
// where hiragana give way to Han or katakana. Where a run of another script starts, a
// line may start after a blank, and between East Asian characters unless punctuation
// holds them together. system has one entry per unit.
std::vector<BreakKind> BreakKindsOf(std::u16string_view text, std::span<const SystemBreak> system);

// One laid-out line: the units [start, end) of the text that it draws, trailing white
// space left off.
struct TextLine {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextLine&) const = default;
};

// The width in pixels of the units [start, end) of the text, drawn as one line.
using MeasureText = std::function<int(std::size_t start, std::size_t end)>;

struct FilledLines {
    std::vector<TextLine> lines;
    bool fits = true;          // every line within the width
    bool wordsBroken = false;  // some line ends inside a word
};

// The text's lines at most width wide, each filled with as much as fits. A line ends at
// the last word break that fits, unless that leaves it less than half full and an
// ideograph break further on fits (a phrase of East Asian characters too long for what
// the line has left); white space after a line's end starts no line. A word
// wider than the whole line is broken between its characters when breakWords is set,
// else it stands alone on a line too wide (fits false). Lines after a line feed keep the
// blanks they start with.
FilledLines FillLines(std::u16string_view text, std::span<const BreakKind> breaks, int width,
                      const MeasureText& measure, bool breakWords);

// The text as measured in one size: the height of each line, and widths.
struct LineMeasure {
    int lineHeight = 0;
    MeasureText width;
};

struct FittedText {
    int fontHeight = 0;
    std::vector<TextLine> lines;
    int lineHeight = 0;
    bool wordsBroken = false;
};

// The size and lines for a text in a box: the largest height from largest down to
// smallest at which all of it fits without breaking a word; else at smallest with long
// words broken; else (a text far too long for the box) smaller still, down to
// kLeastFontPixels, so that nothing is cut off. measureAt gives the measures in a height.
FittedText FitText(std::u16string_view text, std::span<const BreakKind> breaks, int width,
                   int height, int largest, int smallest,
                   const std::function<LineMeasure(int fontHeight)>& measureAt);

// Where each line goes in an area: the block of lines centred vertically, each line
// centred horizontally (an odd pixel left over goes after it).
std::vector<PixelRect> PlaceLines(const PixelRect& area, std::span<const int> widths,
                                  int lineHeight);

// The text as a label shows it: a single "&" is not shown and underlines the character
// after it, "&&" shows one "&"; a last single "&" marks nothing and is not shown.
struct ShownText {
    std::u16string text;
    std::vector<std::size_t> underlined;  // positions in text, in order
    bool operator==(const ShownText&) const = default;
};
ShownText WithoutMnemonics(std::u16string_view text);

}  // namespace dozewarden
