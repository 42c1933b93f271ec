#pragma once

#include <string_view>

#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

// Applies the options L:action, T:seconds, I:seconds and S:true found in the raw
// argument text (everything after the program's name) to the settings.
void ApplyCommandLine(std::string_view arguments, Settings& settings);

// As above, and marks each field an option set as coming from the command line.
void ApplyCommandLine(std::string_view arguments, Settings& settings, SettingsSources& sources);

}  // namespace dozewarden
