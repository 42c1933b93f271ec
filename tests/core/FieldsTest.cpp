#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "settings/Fields.h"

namespace dozewarden {
namespace {

TEST(CountFields, CountsColonSeparatedFieldsOfTheTrimmedText) {
    struct Row {
        std::string text;
        std::int16_t count;
    };
    const Row rows[] = {
        {"L:lock", 2}, {"L:", 1},         {"L::", 2},     {"T::", 2},
        {"a:b:", 2},   {"a:b:c", 3},      {"L:lock:", 2}, {"abc", 1},
        {"", 0},       {"   ", 0},        {":", 1},       {"::", 2},
        {":a", 2},     {"  L:lock  ", 2}, {"a:b :c", 3},  {"\u00E9:\u00FC", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.text + "\"");
        EXPECT_EQ(CountFields(":", row.text), row.count);
    }
}

TEST(CountFields, SaturatesAtTheLargest16BitCount) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "a:";
    EXPECT_EQ(CountFields(":", text), std::numeric_limits<std::int16_t>::max());
}

TEST(GetField, ReturnsTheNumberedFieldOrNothing) {
    struct Row {
        std::string text;
        std::int16_t n;
        std::string field;
    };
    const Row rows[] = {
        {"L:lock", 1, "L"}, {"L:lock", 2, "lock"},
        {"L:lock", 3, ""},  {"L::", 1, "L"},
        {"L::", 2, ""},     {"L:lock:", 2, "lock"},
        {"a:b:", 2, "b"},   {"a:b:c", 3, "c"},
        {"a::b", 3, "b"},   {"abc", 1, "abc"},
        {"abc", 0, ""},     {"abc", -1, ""},
        {"", 1, ""},        {"  T:5  ", 2, "5"},
        {"a :b", 1, "a "},  {"\u00E9:\u00FC", 2, "\u00FC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.text + "\" field " + std::to_string(row.n));
        EXPECT_EQ(GetField(":", row.text, row.n), row.field);
    }
}

TEST(GetField, ReachesTheLargestFieldNumber) {
    std::string text;
    for (int i = 1; i <= 32767; ++i) text += std::to_string(i) + ":";
    EXPECT_EQ(GetField(":", text, 32767), "32767");
}

TEST(Fields, WorkWithOtherDelimiters) {
    EXPECT_EQ(CountFields(",", "1,2,3"), 3);
    EXPECT_EQ(GetField(",", "1,2,3", 2), "2");
    // A delimiter of one non-ASCII character is one character, as ":" is.
    EXPECT_EQ(CountFields("\u00E9", ""), 0);
    EXPECT_EQ(CountFields("\u00E9", "a\u00E9b"), 2);
    EXPECT_EQ(GetField("\u00E9", "a\u00E9b", 2), "b");
    // A longer delimiter can leave nothing to find before the end; that ends the walk.
    EXPECT_EQ(CountFields("abc", "x"), 1);
    EXPECT_EQ(GetField("abc", "x", 1), "x");
    EXPECT_EQ(GetField("abc", "x", 2), "");
    // So does an empty delimiter in an empty text.
    EXPECT_EQ(CountFields("", ""), 0);
    EXPECT_EQ(GetField("", "", 1), "");
}

}  // namespace
}  // namespace dozewarden
