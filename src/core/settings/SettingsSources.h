#pragma once

#include <string_view>

namespace dozewarden {

// Where a setting got the value the program runs with.
enum class SettingSource {
    kDefault,
    kCommandLine,
    kRegistry,        // the per-user key
    kUserPolicy,      // the policy key under HKEY_CURRENT_USER
    kComputerPolicy,  // the policy key under HKEY_LOCAL_MACHINE
};

// The words the settings entry uses for a source: "default", "command line", "registry",
// "user policy" or "computer policy".
std::string_view SourceName(SettingSource source);

// The source of each field of Settings that start-up fills from outside: the step
// that last set the field, or kDefault when none did. An option or stored value
// that is ignored sets nothing and so is no source.
struct SettingsSources {
    SettingSource TimeoutSeconds = SettingSource::kDefault;
    SettingSource WarningSeconds = SettingSource::kDefault;
    SettingSource TimeoutAction = SettingSource::kDefault;
    SettingSource WarningMessage = SettingSource::kDefault;
    SettingSource WarningCaption = SettingSource::kDefault;
    SettingSource HideFromTaskList = SettingSource::kDefault;
    SettingSource BodyBackColor = SettingSource::kDefault;
    SettingSource BodyForeColor = SettingSource::kDefault;
    SettingSource BotLineBackColor = SettingSource::kDefault;
    SettingSource BotLineForeColor = SettingSource::kDefault;
    SettingSource TopLineBackColor = SettingSource::kDefault;
    SettingSource TopLineForeColor = SettingSource::kDefault;
    SettingSource IgnoreWhileDisplayRequired = SettingSource::kDefault;
    SettingSource WaitForFirstInput = SettingSource::kDefault;
    SettingSource IgnoreInjectedInput = SettingSource::kDefault;
    SettingSource ExemptGroups = SettingSource::kDefault;
    SettingSource HoldOffPrograms = SettingSource::kDefault;
    SettingSource HoldOffLimitSeconds = SettingSource::kDefault;

    bool operator==(const SettingsSources&) const = default;
};

}  // namespace dozewarden
