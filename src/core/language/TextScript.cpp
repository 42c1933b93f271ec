#include "language/TextScript.h"

#include <string>

#include "text/Text.h"

namespace dozewarden {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

bool InRanges(char32_t c, std::initializer_list<Range> ranges) {
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

// Latin with its accents and the punctuation and symbols that Western fonts carry.
bool IsWestern(char32_t c) {
    return InRanges(c, {{0x0000, 0x024F},     // ASCII, Latin-1, Latin Extended-A and -B
                        {0x0250, 0x036F},     // IPA, spacing modifiers, combining accents
                        {0x1E00, 0x1EFF},     // Latin Extended Additional
                        {0x2000, 0x206F},     // general punctuation
                        {0x20A0, 0x20CF},     // currency signs
                        {0x2100, 0x214F}});   // letter-like symbols
}

bool IsRightToLeftLetter(char32_t c) {
    return InRanges(c, {{0x0590, 0x08FF},     // Hebrew, Arabic, Syriac, Thaana, N'Ko, ...
                        {0xFB1D, 0xFDFF},     // Hebrew and Arabic presentation forms
                        {0xFE70, 0xFEFF},     // Arabic presentation forms-B
                        {0x10800, 0x10FFF},   // historic right-to-left scripts
                        {0x1E800, 0x1EFFF}});
}

// Characters with no direction of their own: digits, blanks, punctuation and symbols.
bool IsNeutral(char32_t c) {
    if (c < 0x80) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    }
    return InRanges(c, {{0x0080, 0x00BF},     // Latin-1 punctuation and signs
                        {0x00D7, 0x00D7},
                        {0x00F7, 0x00F7},
                        {0x0300, 0x036F},     // combining accents take their base's
                        {0x2000, 0x2BFF},     // punctuation, symbols, arrows, shapes
                        {0x3000, 0x303F},     // CJK punctuation
                        {0xFE00, 0xFE0F},     // variation selectors
                        {0xFF00, 0xFF20}});   // full-width punctuation and digits
}

template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
    const std::u16string units = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (!visit(c)) return;
    }
}

}  // namespace

bool IsWesternText(std::string_view text) {
    bool western = true;
    ForEachCharacter(text, [&](char32_t c) {
        western = IsWestern(c);
        return western;
    });
    return western;
}

bool IsRightToLeftText(std::string_view text) {
    bool rightToLeft = false;
    ForEachCharacter(text, [&](char32_t c) {
        if (IsNeutral(c)) return true;
        rightToLeft = IsRightToLeftLetter(c);
        return false;
    });
    return rightToLeft;
}

bool IsRightToLeft(std::string_view languageTag) {
    const std::size_t end = languageTag.find_first_of("-_");
    const std::string_view language = languageTag.substr(0, end);
    if (language.size() != 2) return false;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const std::string code{lower(language[0]), lower(language[1])};
    return code == "ar" || code == "he" || code == "fa" || code == "ur";
}

Script ScriptOf(std::string_view text) {
    Script found = Script::kWestern;
    ForEachCharacter(text, [&](char32_t c) {
        if (IsWestern(c) || IsNeutral(c)) return true;
        Script script = Script::kOther;
        if (c >= 0x0370 && c <= 0x03FF) {
            script = Script::kGreek;
        } else if (c >= 0x1F00 && c <= 0x1FFF) {
            script = Script::kGreek;
        } else if (c >= 0x0400 && c <= 0x052F) {
            script = Script::kCyrillic;
        } else if (c >= 0x0590 && c <= 0x05FF) {
            script = Script::kHebrew;
        } else if (InRanges(c, {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF},
                                {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}})) {
            script = Script::kArabic;
        } else if (c >= 0xFB1D && c <= 0xFB4F) {
            script = Script::kHebrew;
        } else if (c >= 0x0E00 && c <= 0x0E7F) {
            script = Script::kThai;
        } else if (InRanges(c, {{0x0900, 0x097F}, {0xA8E0, 0xA8FF}})) {
            script = Script::kDevanagari;
        } else if (InRanges(c, {{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}})) {
            script = Script::kJapanese;
        } else if (InRanges(c, {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xAC00, 0xD7AF}})) {
            script = Script::kKorean;
        } else if (InRanges(c, {{0x2E80, 0x2FDF}, {0x3100, 0x312F}, {0x3400, 0x4DBF},
                                {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3FFFF}})) {
            script = Script::kChinese;
        }
        // Han is shared: kana or Hangul anywhere in the text say whose it is.
        if (found == Script::kWestern || (found == Script::kChinese &&
                                          (script == Script::kJapanese ||
                                           script == Script::kKorean))) {
            found = script;
        }
        return true;
    });
    return found;
}

namespace {

// A display language's tag in lower case, '-' between its parts, without a POSIX
// locale's ".UTF-8" or "@euro".
std::string LowerTag(std::string_view tag) {
    std::string lower(tag.substr(0, tag.find_first_of(".@")));
    for (char& c : lower) {
        if (c == '_') c = '-';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view LanguageOfTag(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// Whether one of the parts after the language is one of parts.
bool HasTagPart(std::string_view tag, std::initializer_list<std::string_view> parts) {
    std::size_t begin = tag.find('-');
    while (begin != std::string_view::npos) {
        const std::size_t end = tag.find('-', begin + 1);
        const std::string_view part = tag.substr(begin + 1, end - begin - 1);
        for (const std::string_view wanted : parts) {
            if (part == wanted) return true;
        }
        begin = end;
    }
    return false;
}

}  // namespace

Script ScriptOf(std::string_view text, std::string_view languageTag) {
    const Script script = ScriptOf(text);
    if (script != Script::kChinese) return script;
    const std::string tag = LowerTag(languageTag);
    const bool traditional = LanguageOfTag(tag) == "zh" && !HasTagPart(tag, {"hans"}) &&
                             HasTagPart(tag, {"hant", "tw", "hk", "mo"});
    return traditional ? Script::kTraditionalChinese : script;
}

ScriptFonts FontsFor(Script script) {
    // GDI's character sets: GREEK 161, RUSSIAN 204, HEBREW 177, ARABIC 178, THAI 222,
    // SHIFTJIS 128, GB2312 134, CHINESEBIG5 136, HANGUL 129. Devanagari has none.
    static constexpr std::string_view kEuropean[] = {"Segoe UI", "Tahoma", "Arial"};
    static constexpr std::string_view kThaiFaces[] = {"Leelawadee UI", "Tahoma"};
    static constexpr std::string_view kDevanagariFaces[] = {"Nirmala UI", "Mangal"};
    static constexpr std::string_view kJapaneseFaces[] = {"Yu Gothic UI", "Meiryo UI",
                                                          "MS UI Gothic"};
    static constexpr std::string_view kChineseFaces[] = {"Microsoft YaHei UI", "Microsoft YaHei",
                                                         "SimSun"};
    static constexpr std::string_view kTraditionalFaces[] = {
        "Microsoft JhengHei UI", "Microsoft JhengHei", "PMingLiU"};
    static constexpr std::string_view kKoreanFaces[] = {"Malgun Gothic", "Gulim"};
    switch (script) {
        case Script::kWestern:
            return {kEuropean, 0};
        case Script::kGreek:
            return {kEuropean, 161};
        case Script::kCyrillic:
            return {kEuropean, 204};
        case Script::kHebrew:
            return {kEuropean, 177};
        case Script::kArabic:
            return {kEuropean, 178};
        case Script::kThai:
            return {kThaiFaces, 222};
        case Script::kDevanagari:
            return {kDevanagariFaces, 0};
        case Script::kJapanese:
            return {kJapaneseFaces, 128};
        case Script::kChinese:
            return {kChineseFaces, 134};
        case Script::kTraditionalChinese:
            return {kTraditionalFaces, 136};
        case Script::kKorean:
            return {kKoreanFaces, 129};
        case Script::kOther:
            break;
    }
    return {kEuropean, 0};
}

}  // namespace dozewarden
