#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/TextScript.h"
#include "window/LineFit.h"

namespace dozewarden {
namespace {

// The system's answer as the text library gives it for the common scripts: a soft break
// wherever a position in soft says so, every unit a character.
std::vector<SystemBreak> SoftBreaksAt(std::u16string_view text, std::vector<std::size_t> soft) {
    std::vector<SystemBreak> breaks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) breaks[i].whiteSpace = text[i] == u' ';
    for (const std::size_t at : soft) breaks.at(at).softBreak = true;
    return breaks;
}

// Soft breaks as the line-breaking rules give them without a dictionary: after blanks,
// and between East Asian characters, but not before closing punctuation, small kana or
// the prolonged sound mark.
std::vector<SystemBreak> EveryBreak(std::u16string_view text) {
    std::vector<std::size_t> soft;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const bool closing = std::u16string_view(u"、。，）」！？ーュャョッ").find(text[i]) !=
                             std::u16string_view::npos;
        if (text[i] != u' ' && !closing && (text[i - 1] == u' ' || text[i - 1] >= 0x2E80)) {
            soft.push_back(i);
        }
    }
    return SoftBreaksAt(text, soft);
}

std::string Kinds(const std::vector<BreakKind>& kinds) {
    std::string shown;
    for (const BreakKind kind : kinds) shown.push_back(".cilL"[static_cast<int>(kind)]);
    return shown;
}

TEST(LineFit, BreakKindsFollowEachScript) {
    const struct {
        const char* name;
        std::u16string text;
        std::string kinds;  // . none, c character, i ideograph, l word, L line
    } cases[] = {
        {"Latin words", u"Save now", ".cccclcc"},
        {"Korean syllables of one word stay together", u"1분마다 잠김", ".cccclc"},
        {"a katakana word stays together, its particle goes with it", u"コンピューターを保存",
         ".ccccccili"},
        {"Chinese: ideographs, none before punctuation, a word break after it", u"返回。然后",
         ".icli"},
        {"line feeds, and CR LF as one", u"a\nb\r\nc", ".cLccL"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Kinds(BreakKindsOf(row.text, EveryBreak(row.text))), row.kinds);
    }
    // Where runs of other scripts meet the system says nothing of the break: one after a
    // blank or between East Asian letters, none before closing punctuation or small kana.
    const std::u16string runs = u"を保存。コンピュ ab";
    auto perRun = SoftBreaksAt(runs, {});
    for (const std::size_t first : {1u, 3u, 4u, 6u, 8u}) perRun[first].runStart = true;
    EXPECT_EQ(Kinds(BreakKindsOf(runs, perRun)), ".lcclccclcc");
    // The second half of a surrogate pair, and a unit the system calls no character.
    const std::u16string pair = u"a\U00020000b";
    auto system = SoftBreaksAt(pair, {});
    system[3].charStop = false;
    EXPECT_EQ(Kinds(BreakKindsOf(pair, system)), ".c..");
    // Without the system's answer every character may end a line, but only as a word
    // that is too long would.
    EXPECT_EQ(Kinds(BreakKindsOf(u"a b", {})), ".cc");
}

// Lines as strings, each unit 10 pixels wide.
struct Filled {
    std::vector<std::u16string> lines;
    bool fits;
    bool wordsBroken;
};
Filled Fill(std::u16string_view text, int width, bool breakWords) {
    const std::vector<BreakKind> kinds = BreakKindsOf(text, EveryBreak(text));
    const FilledLines filled = FillLines(
        text, kinds, width,
        [](std::size_t start, std::size_t end) { return static_cast<int>(end - start) * 10; },
        breakWords);
    Filled result{{}, filled.fits, filled.wordsBroken};
    for (const TextLine& line : filled.lines) {
        result.lines.emplace_back(text.substr(line.start, line.end - line.start));
    }
    return result;
}

TEST(LineFit, FillsEachLineWithWhatFits) {
    using Lines = std::vector<std::u16string>;
    const struct {
        const char* name;
        std::u16string text;
        int width;
        bool breakWords;
        Lines lines;
        bool fits;
        bool wordsBroken;
    } cases[] = {
        {"words", u"aaa bbb ccc", 70, false, {u"aaa bbb", u"ccc"}, true, false},
        {"exactly full", u"aaa bbb", 70, false, {u"aaa bbb"}, true, false},
        {"blanks at a wrap are dropped", u"aaa    bbb", 30, false, {u"aaa", u"bbb"}, true, false},
        {"a word too long stands alone", u"aaaaaa b", 40, false, {u"aaaaaa", u"b"}, false, false},
        {"or is broken", u"aaaaaaaaaa b", 40, true, {u"aaaa", u"aaaa", u"aa b"}, true, true},
        {"a line narrower than a character takes one", u"ab", 5, true, {u"a", u"b"}, false, true},
        {"line feeds keep empty lines and leading blanks",
         u"a\n\n  b",
         100,
         false,
         {u"a", u"", u"  b"},
         true,
         false},
        {"Korean wraps between words only",
         u"가나다라 마바",
         50,
         false,
         {u"가나다라", u"마바"},
         true,
         false},
        {"a Korean word too long for the line",
         u"가나다라",
         30,
         false,
         {u"가나다라"},
         false,
         false},
        {"Chinese ends a line after a phrase's punctuation",
         u"一二三。四五六七八九",
         80,
         false,
         {u"一二三。", u"四五六七八九"},
         true,
         false},
        {"and between ideographs of a phrase too long for a line",
         u"一二三。四五六七八九",
         50,
         false,
         {u"一二三。", u"四五六七八", u"九"},
         true,
         false},
        {"or of one that would leave the line less than half full",
         u"一。二三四五六七八九",
         80,
         false,
         {u"一。二三四五六七", u"八九"},
         true,
         false},
        {"a katakana word moves whole",
         u"データをコンピューター",
         80,
         false,
         {u"データを", u"コンピューター"},
         true,
         false},
        {"empty", u"", 100, false, {}, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Filled filled = Fill(row.text, row.width, row.breakWords);
        EXPECT_EQ(filled.lines, row.lines);
        EXPECT_EQ(filled.fits, row.fits);
        EXPECT_EQ(filled.wordsBroken, row.wordsBroken);
    }
}

TEST(LineFit, TakesTheLargestHeightThatFitsThenBreaksWordsAndNeverCuts) {
    // Each unit half the font height wide; lines as high as the font.
    const auto measureAt = [](int height) {
        return LineMeasure{height, [height](std::size_t start, std::size_t end) {
                               return static_cast<int>(end - start) * height / 2;
                           }};
    };
    const auto fit = [&](std::u16string_view text, int width, int height) {
        return FitText(text, BreakKindsOf(text, EveryBreak(text)), width, height, 24, 11,
                       measureAt);
    };
    // "aaaa bbbb" in 24 is 108 wide: one line in 120.
    FittedText fitted = fit(u"aaaa bbbb", 120, 30);
    EXPECT_EQ(fitted.fontHeight, 24);
    EXPECT_EQ(fitted.lines.size(), 1u);
    // In 60 x 30 it needs two lines of 4 units (8 * 4 / 2 = 60 at most 15 high each).
    fitted = fit(u"aaaa bbbb", 60, 30);
    EXPECT_EQ(fitted.fontHeight, 15);
    EXPECT_EQ(fitted.lines, (std::vector<TextLine>{{0, 4}, {5, 9}}));
    EXPECT_FALSE(fitted.wordsBroken);
    // A word of 20 units in 100: at 11 it is 110 wide, so it is broken at the floor.
    fitted = fit(u"aaaaaaaaaaaaaaaaaaaa", 100, 40);
    EXPECT_EQ(fitted.fontHeight, 11);
    EXPECT_TRUE(fitted.wordsBroken);
    EXPECT_EQ(fitted.lines.size(), 2u);
    // Far too much for the box: smaller than the floor rather than cut off.
    fitted = fit(std::u16string(200, u'a'), 100, 40);
    EXPECT_LT(fitted.fontHeight, 11);
    EXPECT_GE(fitted.fontHeight, kLeastFontPixels);
    EXPECT_LE(fitted.lineHeight * static_cast<int>(fitted.lines.size()), 40);
}

TEST(LineFit, PlacesTheLinesCentredInTheirArea) {
    const PixelRect area{0, 10, 101, 110};
    const std::vector<int> widths{40, 101, 0};
    const std::vector<PixelRect> placed = PlaceLines(area, widths, 20);
    EXPECT_EQ(placed,
              (std::vector<PixelRect>{{30, 30, 70, 50}, {0, 50, 101, 70}, {50, 70, 50, 90}}));
    // A block taller than the area overhangs it evenly.
    const std::vector<int> one{10};
    EXPECT_EQ(PlaceLines({0, 0, 10, 10}, one, 30).front(), (PixelRect{0, -10, 10, 20}));
}

TEST(LineFit, MnemonicMarksAreNotShownAndUnderlineTheirCharacter) {
    using Underlined = std::vector<std::size_t>;
    EXPECT_EQ(WithoutMnemonics(u"&Save && go"), (ShownText{u"Save & go", Underlined{0}}));
    EXPECT_EQ(WithoutMnemonics(u"a&&&b&c"), (ShownText{u"a&bc", Underlined{2, 3}}));
    EXPECT_EQ(WithoutMnemonics(u"end&"), (ShownText{u"end", {}}));
    EXPECT_EQ(WithoutMnemonics(u""), (ShownText{u"", {}}));
}

TEST(LineFit, TextAreasLieBetweenTheNeighboursAndWithinTheWindow) {
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const WarningGeometry geometry =
            WarningGeometryFor({.workArea = {0, 0, 4000, 3000}, .dpi = dpi});
        const TextAreas areas = TextAreasOf(geometry);
        const auto inWindow = [&](const LabelGeometry& line, const PixelRect& area) {
            return PixelRect{area.left, area.top + line.rect.top, area.right,
                             area.bottom + line.rect.top};
        };
        const PixelRect top = inWindow(geometry.topLine, areas.topLine);
        const PixelRect body = inWindow(geometry.body, areas.body);
        const PixelRect bottom = inWindow(geometry.bottomLine, areas.bottomLine);
        EXPECT_EQ(top.top, 0);
        EXPECT_EQ(top.bottom, geometry.body.rect.top);
        EXPECT_EQ(body.top, geometry.topLine.rect.bottom);
        EXPECT_EQ(body.bottom, geometry.bottomLine.rect.top);
        EXPECT_EQ(bottom.top, geometry.body.rect.bottom);
        EXPECT_EQ(bottom.bottom, geometry.window.Height());
        EXPECT_EQ(body.Width(), geometry.window.Width());
    }
    const WarningGeometry at96 = WarningGeometryFor({.workArea = {0, 0, 1280, 800}, .dpi = 96});
    EXPECT_EQ(TextAreasOf(at96), (TextAreas{{0, 0, 401, 48}, {0, 1, 401, 128}, {0, 1, 401, 48}}));
}

TEST(TextScript, RightToLeftLanguagesByTheirTags) {
    for (const char* tag : {"ar", "ar-SA", "AR_eg", "he", "he-IL", "fa-IR", "ur"}) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(IsRightToLeft(tag));
    }
    for (const char* tag :
         {"", "en", "en-US", "de", "zh-Hant-TW", "a", "arn", "her", "-ar", "ja"}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(IsRightToLeft(tag));
    }
}

}  // namespace
}  // namespace dozewarden
