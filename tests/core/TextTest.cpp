#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/Text.h"

namespace dozewarden {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

struct NumberRow {
    const char* text;
    std::optional<std::int32_t> number;
};

void ExpectNumbers(const std::vector<NumberRow>& rows) {
    for (const NumberRow& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\"");
        EXPECT_EQ(TextToNumber(row.text), row.number);
    }
}

TEST(TextToNumber, ReadsWholeDecimalNumbers) {
    ExpectNumbers({
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {"  17  ", 17},
        {"007", 7},
        {"0000000000000000000000000000000000000001", 1},
        {"-0000000000000000000000000002147483648", kMin32},
        {"2147483647", kMax32},
        {"-2147483648", kMin32},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999999999", std::nullopt},
    });
}

TEST(TextToNumber, RoundsFractionsToNearestWithHalvesToEven) {
    ExpectNumbers({
        {"0.5", 0},
        {"1.5", 2},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.4", 2},
        {"2.6", 3},
        {"2.49999999999999999999", 2},
        {"2.50000000000000000001", 3},
        {"2.500000000000000000000", 2},
        {"5.", 5},
        {".5", 0},
        {".6", 1},
        {"-.5", 0},
        {"-.6", -1},
        {"+.9", 1},
        {"2147483646.5", 2147483646},
        {"2147483647.4", kMax32},
        {"2147483647.5", std::nullopt},
        {"-2147483647.5", kMin32},
        {"-2147483648.5", kMin32},
        {"-2147483648.6", std::nullopt},
    });
}

TEST(TextToNumber, ReadsHexLiteralsAsTwosComplement) {
    ExpectNumbers({
        {"&H0", 0},
        {"&h1F", 31},
        {"&Hff", 255},
        {"&H00012C", 300},
        {"&h000258", 600},
        {"&H0000FF", 255},
        {"&H7FFFFFFF", kMax32},
        {"&H80000000", kMin32},
        {"&HFFFFFFFF", -1},
        {"&hffffffff", -1},
        {"&H00000001", 1},
        {" &H10 ", 16},
        {"&H", std::nullopt},
        {"&H123456789", std::nullopt},
        {"&H000000001", std::nullopt},
        {"&HG", std::nullopt},
        {"&H 1", std::nullopt},
        {"&H-1", std::nullopt},
        {"-&H1", std::nullopt},
        {"+&H1", std::nullopt},
        {"&H1.5", std::nullopt},
        {"&X1", std::nullopt},
    });
}

TEST(TextToNumber, RejectsEverythingElse) {
    ExpectNumbers({
        {"", std::nullopt},      {"   ", std::nullopt},     {"abc", std::nullopt},
        {".", std::nullopt},     {"+", std::nullopt},       {"-", std::nullopt},
        {"--1", std::nullopt},   {"+-1", std::nullopt},     {"- 1", std::nullopt},
        {"1e3", std::nullopt},   {"1E3", std::nullopt},     {"1,000", std::nullopt},
        {"1 000", std::nullopt}, {"0x10", std::nullopt},    {"&O17", std::nullopt},
        {"1.2.3", std::nullopt}, {"12abc", std::nullopt},   {"\t5", std::nullopt},
        {"5\n", std::nullopt},   {"\u00A05", std::nullopt},
    });
}

TEST(NumberText, IsPlainDecimalWithMinusSign) {
    struct Row {
        std::int64_t value;
        const char* text;
    };
    const Row rows[] = {
        {0, "0"},
        {300, "300"},
        {-5, "-5"},
        {1234567, "1234567"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(NumberText(row.value), row.text);
    }
}

TEST(Trim, RemovesOnlyBlanksAtBothEnds) {
    struct Row {
        std::string text;
        std::string trimmed;
    };
    const Row rows[] = {
        {"", ""},
        {"   ", ""},
        {"a", "a"},
        {"  a b  ", "a b"},
        {"\ta\t", "\ta\t"},
        {"\u00A0x\u00A0", "\u00A0x\u00A0"},  // no-break spaces stay
        {" \u00E9 ", "\u00E9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.text + "\"");
        EXPECT_EQ(Trim(row.text), row.trimmed);
    }
}

TEST(CaseMapping, ChangesAsciiLettersOnly) {
    EXPECT_EQ(ToLower("LoCk 1:Z"), "lock 1:z");
    EXPECT_EQ(ToUpper("ff00aa-z"), "FF00AA-Z");
    EXPECT_EQ(ToLower("\u00C4A"), "\u00C4a");
    EXPECT_EQ(ToUpper("\u00E4a"), "\u00E4A");
}

TEST(CharacterCount, CountsCodePointsAndMalformedBytesSingly) {
    struct Row {
        std::string text;
        std::size_t count;
    };
    const Row rows[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},          // é
        {"\xE2\x82\xAC", 1},      // €
        {"\xF0\x9F\x98\x80", 1},  // U+1F600
        {"a\xC3\xA9\xE2\x82\xAC", 3},
        {"\xFF", 1},
        {"\xE2\x82", 2},          // cut short
        {"ab\xC0\xAF", 4},        // overlong
        {"\xED\xA0\x80", 3},      // encoded surrogate
        {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
        {"\x80\x80", 2},          // stray continuation bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.text));
        EXPECT_EQ(CharacterCount(row.text), row.count);
        EXPECT_EQ(CharacterBoundaries(row.text).size(), row.count + 1);
    }
}

TEST(CharacterBoundaries, GivesEachCharactersFirstByteAndTheEnd) {
    EXPECT_EQ(CharacterBoundaries(""), (std::vector<std::size_t>{0}));
    EXPECT_EQ(CharacterBoundaries("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF"),
              (std::vector<std::size_t>{0, 1, 3, 6, 10, 11}));
}

TEST(Utf16ToUtf8, EncodesCodePointsAndReplacesLoneSurrogates) {
    struct Row {
        std::u16string text;
        std::string utf8;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const Row rows[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00FC\u00DF \u20AC", "\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::u16string{char16_t{0xD800}}, replacement},
        {std::u16string{char16_t{0xDC00}}, replacement},
        {std::u16string{char16_t{0xD83D}, u'x'}, replacement + "x"},
        {std::u16string{char16_t{0xDE00}, char16_t{0xD83D}}, replacement + replacement},
        {std::u16string{u'a', char16_t{0}, u'b'}, std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.utf8));
        EXPECT_EQ(Utf16ToUtf8(row.text), row.utf8);
    }
}

TEST(Utf8ToUtf16, DecodesCodePointsAndReplacesEachMalformedByte) {
    struct Row {
        std::string utf8;
        std::u16string text;
    };
    const Row rows[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xBC\xC3\x9F \xE2\x82\xAC", u"\u00FC\u00DF \u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xFFz", u"\uFFFDz"},
        {"\xE2\x82", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.utf8));
        EXPECT_EQ(Utf8ToUtf16(row.utf8), row.text);
    }
}

TEST(Utf8ToUtf16, RoundTripsWellFormedText) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

}  // namespace
}  // namespace dozewarden
