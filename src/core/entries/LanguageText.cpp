#include "entries/LanguageText.h"

namespace dozewarden {

std::string LanguageLineText(const WindowLanguage& language, std::string_view displayLanguage) {
    std::string line = "\r\n\r\nWindow language: ";
    line += language.tag;
    line += " (";
    line += language.name;
    if (displayLanguage.empty()) {
        line += "), as the display language could not be read.";
    } else {
        line += "), for the display language ";
        // The name comes from the system; only its plain characters are shown.
        for (const char c : displayLanguage) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '_';
            line += plain ? c : '?';
        }
        line += '.';
    }
    return line;
}

}  // namespace dozewarden
