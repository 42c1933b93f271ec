#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/RegistryData.h"
#include "text/Text.h"

namespace dozewarden {
namespace {

using Bytes = std::vector<std::uint8_t>;

// UTF-16LE bytes of text, as a wide registry query returns REG_SZ data.
Bytes Utf16Bytes(std::u16string_view text) {
    Bytes bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFFU));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

Bytes DwordBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes operator+(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

struct Row {
    const char* what;
    std::uint32_t type;
    Bytes data;
    std::string text;
};

void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DecodeRegistryValue(row.type, row.data), row.text);
    }
}

TEST(DecodeRegistryValue, ReadsStringsUpToTheirFirstNul) {
    const std::u16string nul(1, u'\0');
    ExpectRows({
        {"terminated", kRegSz, Utf16Bytes(u"600" + nul), "600"},
        {"unterminated", kRegSz, Utf16Bytes(u"600"), "600"},
        {"doubly terminated", kRegSz, Utf16Bytes(u"600" + nul + nul), "600"},
        {"blanks kept", kRegSz, Utf16Bytes(u" 600 " + nul), " 600 "},
        {"only a NUL", kRegSz, Utf16Bytes(nul), ""},
        {"embedded NUL", kRegSz, Utf16Bytes(u"60" + nul + u"0" + nul), "60"},
        {"leading NUL", kRegSz, Utf16Bytes(nul + u"600" + nul), ""},
        {"odd byte after the NUL", kRegSz, Utf16Bytes(u"600" + nul) + Bytes{0x41}, "600"},
        {"odd byte, no NUL", kRegSz, Utf16Bytes(u"60") + Bytes{0x30}, "60"},
        {"a single byte", kRegSz, Bytes{0x39}, ""},
        {"no data", kRegSz, Bytes{}, ""},
    });
}

TEST(DecodeRegistryValue, TurnsUtf16StringsIntoUtf8) {
    const std::u16string nul(1, u'\0');
    ExpectRows({
        {"Latin", kRegSz, Utf16Bytes(u"Gr\u00FC\u00DFe" + nul), "Gr\u00FC\u00DFe"},
        {"euro sign", kRegSz, Utf16Bytes(u"5 \u20AC" + nul), "5 \u20AC"},
        {"surrogate pair", kRegSz, Utf16Bytes(u"\U0001F600" + nul), "\U0001F600"},
        {"lone high surrogate", kRegSz,
         Utf16Bytes(std::u16string{u'a', char16_t{0xD83D}, u'b', u'\0'}), "a\uFFFDb"},
        {"lone low surrogate at the end", kRegSz,
         Utf16Bytes(std::u16string{u'a', char16_t{0xDE00}}), "a\uFFFD"},
        {"pair cut by the odd byte", kRegSz,
         Utf16Bytes(std::u16string{char16_t{0xD83D}}) + Bytes{0x00}, "\uFFFD"},
    });
}

TEST(DecodeRegistryValue, ReadsTheLongestValueTaken) {
    const std::u16string text(kRegistryValueLimitUnits - 1, u'x');
    const Bytes data = Utf16Bytes(text + u'\0');
    ASSERT_EQ(data.size(), 2048u);
    EXPECT_EQ(DecodeRegistryValue(kRegSz, data), std::string(kRegistryValueLimitUnits - 1, 'x'));
}

TEST(DecodeRegistryValue, WritesDwordsAsHexLiterals) {
    ExpectRows({
        {"300", kRegDword, DwordBytes(300), "&h00012C"},
        {"600", kRegDword, DwordBytes(600), "&h000258"},
        {"0", kRegDword, DwordBytes(0), "&h000000"},
        {"0x12345678", kRegDword, DwordBytes(0x12345678), "&h12345678"},
        {"0xFFFFFFFF", kRegDword, DwordBytes(0xFFFFFFFF), "&hFFFFFFFF"},
        {"0x00FF0000", kRegDword, DwordBytes(0x00FF0000), "&hFF0000"},
        {"0xAB000000", kRegDword, DwordBytes(0xAB000000), "&hAB000000"},
        // Data of another size follow the same rule and never read past their end.
        {"two bytes", kRegDword, Bytes{0x2C, 0x01}, "&h012C"},
        {"one byte", kRegDword, Bytes{0x05}, "&h05"},
        {"one zero byte", kRegDword, Bytes{0x00}, "&h"},
        {"eight bytes", kRegDword, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, "&h0807060504030201"},
        {"no data", kRegDword, Bytes{}, ""},
    });
}

TEST(DecodeRegistryValue, DwordTextConvertsBackToTheSameNumber) {
    for (const std::uint32_t value :
         {0u, 1u, 9u, 300u, 600u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(TextToNumber(DecodeRegistryValue(kRegDword, DwordBytes(value))),
                  static_cast<std::int32_t>(value));
    }
}

TEST(DecodeRegistryValue, IgnoresEveryOtherType) {
    const Bytes text = Utf16Bytes(u"600");
    ExpectRows({
        {"REG_NONE", 0, text, ""},
        {"REG_EXPAND_SZ", 2, text, ""},
        {"REG_BINARY", 3, text, ""},
        {"REG_DWORD_BIG_ENDIAN", 5, DwordBytes(600), ""},
        {"REG_LINK", 6, text, ""},
        {"REG_MULTI_SZ", 7, text + Bytes{0, 0, 0, 0}, ""},
        {"REG_QWORD", 11, DwordBytes(600) + DwordBytes(0), ""},
        {"unknown", 0xFFFFFFFF, text, ""},
    });
}

}  // namespace
}  // namespace dozewarden
