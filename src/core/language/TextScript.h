#pragma once

#include <span>
#include <string_view>

namespace dozewarden {

// What a line's text asks of its font and its direction.

// True when every character of the UTF-8 text is one that Western fonts draw: Latin
// letters with their accents, digits, blanks, punctuation and common symbols. Greek,
// Cyrillic, the right-to-left scripts and East Asian characters are not.
bool IsWesternText(std::string_view text);

// True when the text's first letter (the first character of strong direction, as the
// bidirectional algorithm finds it) is one of a right-to-left script: Hebrew, Arabic,
// Syriac, Thaana, N'Ko and their presentation forms. Such a line reads from the right.
bool IsRightToLeftText(std::string_view text);

// True when a language, named by its tag ("ar", "he-IL", "fa_IR"; case does not matter),
// is written from right to left: Arabic, Hebrew, Persian and Urdu, in any region.
bool IsRightToLeft(std::string_view languageTag);

// The script a text needs a font for: the first character's that Western fonts lack, with
// kana before Han (a Japanese text) and Hangul before Han (a Korean one).
enum class Script {
    kWestern,
    kGreek,
    kCyrillic,
    kHebrew,
    kArabic,
    kThai,
    kDevanagari,
    kJapanese,
    kChinese,
    kTraditionalChinese,
    kKorean,
    kOther,
};
Script ScriptOf(std::string_view text);

// The same for a text shown in a language: Han in a language written in the traditional
// characters (zh-TW, zh-HK, zh-MO, zh-Hant) asks for the traditional faces, which draw
// those characters the way their readers know them.
Script ScriptOf(std::string_view text, std::string_view languageTag);

// The faces Windows ships for a script's user interface, best first, and the GDI
// character set that asks the font mapper for any face of that script (0 for none).
struct ScriptFonts {
    std::span<const std::string_view> faces;
    int charSet;
};
ScriptFonts FontsFor(Script script);

}  // namespace dozewarden
