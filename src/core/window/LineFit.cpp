#include "window/LineFit.h"

#include <algorithm>
#include <optional>

namespace dozewarden {
namespace {

bool IsLineFeed(char16_t c) { return c == u'\n' || c == 0x2028 || c == 0x2029; }

// Blanks a line may end in without showing them: they are not drawn at its end.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == 0x3000 || IsLineFeed(c);
}

enum class Letter { kOther, kHan, kHiragana, kKatakana, kHangul, kEastAsianPunctuation };

Letter LetterOf(char16_t c) {
    if (c >= 0x3041 && c <= 0x309F) return Letter::kHiragana;
    // Katakana with the prolonged sound mark and the middle dot, the phonetic extensions
    // and the half-width forms.
    if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
        (c >= 0xFF66 && c <= 0xFF9F)) {
        return Letter::kKatakana;
    }
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
        (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xA960 && c <= 0xA97F) ||
        (c >= 0xD7B0 && c <= 0xD7FF)) {
        return Letter::kHangul;
    }
    // Han, with the high surrogates of the supplementary ideographs.
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xD840 && c <= 0xD8BF) || c == 0x3005) {
        return Letter::kHan;
    }
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF65)) {
        return Letter::kEastAsianPunctuation;
    }
    return Letter::kOther;
}

// Characters a line never starts with (closing punctuation, small kana, the prolonged
// sound mark) or ends with (opening punctuation).
bool NeverStartsALine(char16_t c) {
    return std::u16string_view(
               u"、。，．：；！？）］｝〕〉》」』】〙〗ゝゞーァィゥェォッャュョヮヵヶぁぃぅぇぉっゃ"
               u"ゅょゎ・).,;:!?]}%")
               .find(c) != std::u16string_view::npos;
}
bool NeverEndsALine(char16_t c) {
    return std::u16string_view(u"（［｛〔〈《「『【〘〖([{").find(c) != std::u16string_view::npos;
}

// Whether a line may start at the first character of a run of another script.
bool RunStartBreaks(char16_t before, char16_t after) {
    if (IsBlank(before)) return true;
    if (NeverStartsALine(after) || NeverEndsALine(before)) return false;
    return LetterOf(before) != Letter::kOther || LetterOf(after) != Letter::kOther;
}

// The kind of a soft break the system allows between before and after.
BreakKind SoftBreakKind(char16_t before, char16_t after) {
    if (IsBlank(before)) return BreakKind::kWord;
    const Letter a = LetterOf(before);
    const Letter b = LetterOf(after);
    if (a == Letter::kHangul && b == Letter::kHangul) return BreakKind::kCharacter;
    if (a == Letter::kKatakana && b == Letter::kKatakana) return BreakKind::kCharacter;
    if (a == Letter::kEastAsianPunctuation) return BreakKind::kWord;
    // Han runs, hiragana runs, and the kana that follow Han or katakana (endings,
    // particles) belong to the phrase before them.
    if ((a == Letter::kHan || a == Letter::kKatakana) && b == Letter::kHiragana) {
        return BreakKind::kIdeograph;
    }
    if (a == b && (a == Letter::kHan || a == Letter::kHiragana)) return BreakKind::kIdeograph;
    return BreakKind::kWord;
}

}  // namespace

int FittingFontHeight(int largest, int smallest, const std::function<bool(int)>& fits) {
    if (smallest > largest) smallest = largest;
    if (fits(largest)) return largest;
    // Invariant: low fits (or is the floor), high does not.
    int low = smallest;
    int high = largest;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

std::vector<BreakKind> BreakKindsOf(std::u16string_view text, std::span<const SystemBreak> system) {
    std::vector<BreakKind> kinds(text.size(), BreakKind::kNone);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const SystemBreak said = i < system.size() ? system[i] : SystemBreak{};
        if (IsLineFeed(text[i - 1])) {
            kinds[i] = BreakKind::kLine;
        } else if (text[i - 1] == u'\r' && text[i] != u'\n') {
            kinds[i] = BreakKind::kLine;
        } else if (said.softBreak || (said.runStart && RunStartBreaks(text[i - 1], text[i]))) {
            kinds[i] = SoftBreakKind(text[i - 1], text[i]);
        } else if (said.charStop && !(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) {
            kinds[i] = BreakKind::kCharacter;
        }
    }
    return kinds;
}

FilledLines FillLines(std::u16string_view text, std::span<const BreakKind> breaks, int width,
                      const MeasureText& measure, bool breakWords) {
    const std::size_t size = text.size();
    const auto kindAt = [&](std::size_t i) {
        return i < breaks.size() ? breaks[i] : BreakKind::kNone;
    };
    const auto trimmed = [&](std::size_t start, std::size_t end) {
        while (end > start && IsBlank(text[end - 1])) --end;
        return end;
    };
    FilledLines filled;
    std::size_t start = 0;
    while (start < size) {
        // The line can reach no further than the next line feed.
        std::size_t hardEnd = start + 1;
        while (hardEnd < size && kindAt(hardEnd) != BreakKind::kLine) ++hardEnd;

        std::optional<std::size_t> word;
        int wordWidth = 0;
        std::optional<std::size_t> ideograph;
        std::optional<std::size_t> first;
        for (std::size_t end = start + 1; end <= hardEnd; ++end) {
            const BreakKind kind = end == hardEnd ? BreakKind::kWord : kindAt(end);
            if (kind < BreakKind::kIdeograph) continue;
            if (!first) first = end;
            const int shown = measure(start, trimmed(start, end));
            if (shown > width) break;
            if (kind >= BreakKind::kWord) {
                word = end;
                wordWidth = shown;
            } else {
                ideograph = end;
            }
        }
        std::size_t end = 0;
        if (word && (!ideograph || *ideograph < *word ||
                     std::int64_t{wordWidth} * 2 >= std::int64_t{width})) {
            end = *word;
        } else if (ideograph) {
            end = *ideograph;
        } else if (breakWords) {
            // The word alone is too wide: as many of its characters as fit, at least one.
            const std::size_t limit = first.value_or(hardEnd);
            end = 0;
            for (std::size_t stop = start + 1; stop <= limit; ++stop) {
                if (stop < limit && kindAt(stop) == BreakKind::kNone) continue;
                if (end != 0 && measure(start, trimmed(start, stop)) > width) break;
                end = stop;
            }
            if (end < limit) filled.wordsBroken = true;
            if (measure(start, trimmed(start, end)) > width) filled.fits = false;
        } else {
            end = first.value_or(hardEnd);
            filled.fits = false;
        }
        filled.lines.push_back({start, trimmed(start, end)});
        start = end;
        if (start < size && kindAt(start) != BreakKind::kLine) {
            // Blanks where a line wraps are not carried to the next.
            while (start < size && IsBlank(text[start]) && !IsLineFeed(text[start])) ++start;
        }
        if (start < size && IsLineFeed(text[start]) && kindAt(start) != BreakKind::kLine) {
            ++start;  // the line feed that ends the wrapped line's paragraph
        }
    }
    return filled;
}

FittedText FitText(std::u16string_view text, std::span<const BreakKind> breaks, int width,
                   int height, int largest, int smallest,
                   const std::function<LineMeasure(int fontHeight)>& measureAt) {
    const auto lay = [&](int fontHeight, bool breakWords) {
        const LineMeasure measure = measureAt(fontHeight);
        FilledLines filled = FillLines(text, breaks, width, measure.width, breakWords);
        const bool fits = filled.fits && std::int64_t{measure.lineHeight} *
                                                 static_cast<std::int64_t>(filled.lines.size()) <=
                                             height;
        return std::pair{FittedText{.fontHeight = fontHeight,
                                    .lines = std::move(filled.lines),
                                    .lineHeight = measure.lineHeight,
                                    .wordsBroken = filled.wordsBroken},
                         fits};
    };
    smallest = std::min(smallest, largest);
    const int whole = FittingFontHeight(
        largest, smallest, [&](int candidate) { return lay(candidate, false).second; });
    auto [fitted, fits] = lay(whole, false);
    if (fits) return fitted;
    const int least = std::min(kLeastFontPixels, smallest);
    const int broken = FittingFontHeight(
        smallest, least, [&](int candidate) { return lay(candidate, true).second; });
    return lay(broken, true).first;
}

std::vector<PixelRect> PlaceLines(const PixelRect& area, std::span<const int> widths,
                                  int lineHeight) {
    // Half the spare room before, rounded down; a block larger than the room overhangs
    // both ends evenly.
    const auto centred = [](int start, int room, std::int64_t length) {
        const std::int64_t spare = room - length;
        return static_cast<int>(start + (spare >= 0 ? spare / 2 : -((-spare + 1) / 2)));
    };
    std::vector<PixelRect> placed;
    placed.reserve(widths.size());
    const std::int64_t block = std::int64_t{lineHeight} * static_cast<std::int64_t>(widths.size());
    int top = centred(area.top, area.Height(), block);
    for (const int width : widths) {
        const int left = centred(area.left, area.Width(), width);
        placed.push_back(
            {.left = left, .top = top, .right = left + width, .bottom = top + lineHeight});
        top += lineHeight;
    }
    return placed;
}

ShownText WithoutMnemonics(std::u16string_view text) {
    ShownText shown;
    shown.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size()) break;
            ++i;
            if (text[i] != u'&') shown.underlined.push_back(shown.text.size());
        }
        shown.text.push_back(text[i]);
    }
    return shown;
}

}  // namespace dozewarden
