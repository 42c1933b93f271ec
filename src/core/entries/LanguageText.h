#pragma once

#include <string>
#include <string_view>

#include "language/WindowTexts.h"

namespace dozewarden {

// The settings entry's paragraph on the window's language, after the settings' lines:
// "Window language: de (German), for the display language de-AT." The entries
// themselves stay English whatever the window speaks. An empty displayLanguage is one
// that could not be read.
std::string LanguageLineText(const WindowLanguage& language, std::string_view displayLanguage);

}  // namespace dozewarden
