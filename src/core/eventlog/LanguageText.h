#pragma once

#include <string>
#include <string_view>

#include "language/WindowTexts.h"

namespace dozewarden {

// The settings entry's line on the window's language, which follows its settings lines:
// "WindowLanguage=de, German (display language de-AT)". The entries themselves stay
// English whatever the window speaks. An empty displayLanguage is one that could not be
// read.
std::string LanguageLineText(const WindowLanguage& language, std::string_view displayLanguage);

}  // namespace dozewarden
