#pragma once

#include <string_view>

#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden::fuzz {

// Stops the run with a message when a promise is broken, so the fuzzer keeps the
// input that broke it.
void Require(bool condition, std::string_view what);

// The same, showing the input bytes (escaped) as well.
void Require(bool condition, std::string_view what, std::string_view input);

// Whether the settings' texts must come out as valid UTF-8: only when the texts
// that went in were.
enum class TextCheck {
    kValidUtf8,
    kAnyBytes,
};

// What any settings start-up can produce must hold: the seconds fit in 32 bits,
// a field whose source is still the default holds its default, the colours and
// the settings entry can be made from them, and the entry has one line per
// setting, no raw control character and each source last. With kValidUtf8, every
// text field and the entry are valid UTF-8 too.
void CheckSettings(const Settings& settings, const SettingsSources& sources, TextCheck textCheck);

}  // namespace dozewarden::fuzz
