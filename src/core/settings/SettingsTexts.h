#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"

namespace dozewarden {

// The texts of the warnings about the settings that the settings entry is followed by.

// Warning after the settings entry when the action word names no action, so that
// the idle limit would pass without effect; empty when it names one.
std::optional<std::string> UnknownActionWarning(const Settings& settings,
                                                const SettingsSources& sources);

// Warning after the settings entry when a settings key exists but cannot be read.
std::string UnreadableKeyText(std::string_view keyPath, const CallFailure& failure);

// A policy-only value that is there but cannot be used, and what the program does instead.
std::string PolicyValueFaultText(std::string_view keyPath, const PolicyValueFault& fault);

}  // namespace dozewarden
