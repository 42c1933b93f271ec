#include <algorithm>
#include <string>
#include <string_view>

#include "language/WindowTexts.h"

namespace dozewarden {

namespace {

// Lower case, '-' between the parts, and without a POSIX locale's ".UTF-8" or "@euro".
std::string NormalisedTag(std::string_view name) {
    name = name.substr(0, std::min(name.find('.'), name.find('@')));
    std::string tag;
    tag.reserve(name.size());
    for (const char c : name) {
        if (c == '_') {
            tag += '-';
        } else if (c >= 'A' && c <= 'Z') {
            tag += static_cast<char>(c - 'A' + 'a');
        } else {
            tag += c;
        }
    }
    return tag;
}

// The parts after the language: script and region, in any order Windows or POSIX writes.
bool HasPart(std::string_view tag, std::string_view part) {
    std::size_t begin = tag.find('-');
    while (begin != std::string_view::npos) {
        const std::size_t end = tag.find('-', begin + 1);
        if (tag.substr(begin + 1, end - begin - 1) == part) return true;
        begin = end;
    }
    return false;
}

std::string_view LanguagePart(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// Where the table's tag for a language is not the language alone: the bare language and
// the script stand for the variant most of its readers use.
struct Alias {
    std::string_view tag;
    std::string_view language;
};
constexpr Alias kAliases[] = {
    {"zh", "zh-CN"},
    {"zh-hans", "zh-CN"},
    {"pt", "pt-BR"},
    // Windows ships Norwegian as Bokmål, which readers of Nynorsk read as well.
    {"no", "nb"},
    {"nn", "nb"},
};

const WindowLanguage* Exactly(std::string_view tag) {
    for (const Alias& alias : kAliases) {
        if (alias.tag == tag) {
            tag = alias.language;
            break;
        }
    }
    for (const WindowLanguage& language : WindowLanguages()) {
        if (NormalisedTag(language.tag) == NormalisedTag(tag)) return &language;
    }
    return nullptr;
}

}  // namespace

const WindowLanguage& LanguageFor(std::string_view displayLanguage) {
    std::string tag = NormalisedTag(displayLanguage);
    const std::string_view language = LanguagePart(tag);
    // The script, where named, decides; else the regions that write the traditional way.
    if (language == "zh" && !HasPart(tag, "hans") &&
        (HasPart(tag, "hant") || HasPart(tag, "tw") || HasPart(tag, "hk") ||
         HasPart(tag, "mo"))) {
        return *Exactly("zh-TW");
    }
    // Serbian in either script, in any region, gets the Latin texts, the script Windows
    // ships and all Serbian readers read.
    if (language == "sr") return *Exactly("sr-Latn");
    // Portuguese outside Brazil is written the European way.
    if (language == "pt" && tag != "pt" && !HasPart(tag, "br")) {
        return *Exactly("pt-PT");
    }
    while (!tag.empty()) {
        if (const WindowLanguage* found = Exactly(tag)) return *found;
        const std::size_t last = tag.rfind('-');
        if (last == std::string::npos) break;
        tag.erase(last);
    }
    return EnglishTexts();
}

}  // namespace dozewarden
