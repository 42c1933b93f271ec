#pragma once

#include <ostream>

#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

// Lets a failed comparison of two Settings show their fields.
inline void PrintTo(const Settings& s, std::ostream* out) {
    *out << "{TimeoutSeconds " << s.TimeoutSeconds << ", WarningSeconds " << s.WarningSeconds
         << ", TimeoutAction \"" << s.TimeoutAction << "\", WarningMessage \"" << s.WarningMessage
         << "\", WarningCaption \"" << s.WarningCaption << "\", HideFromTaskList "
         << s.HideFromTaskList << ", ComputerName \"" << s.ComputerName << "\", BodyBackColor \""
         << s.BodyBackColor << "\", BodyForeColor \"" << s.BodyForeColor
         << "\", BotLineBackColor \"" << s.BotLineBackColor << "\", BotLineForeColor \""
         << s.BotLineForeColor << "\", TopLineBackColor \"" << s.TopLineBackColor
         << "\", TopLineForeColor \"" << s.TopLineForeColor << "\", IgnoreWhileDisplayRequired "
         << s.IgnoreWhileDisplayRequired << ", WaitForFirstInput " << s.WaitForFirstInput
         << ", IgnoreInjectedInput " << s.IgnoreInjectedInput << ", ExemptGroups "
         << s.ExemptGroups.size() << " entries, HoldOffPrograms " << s.HoldOffPrograms.size()
         << " entries, HoldOffLimitSeconds " << s.HoldOffLimitSeconds << "}";
}

inline void PrintTo(SettingSource source, std::ostream* out) { *out << SourceName(source); }

// Lets a failed comparison of two SettingsSources show their fields.
inline void PrintTo(const SettingsSources& s, std::ostream* out) {
    *out << "{TimeoutSeconds " << SourceName(s.TimeoutSeconds) << ", WarningSeconds "
         << SourceName(s.WarningSeconds) << ", TimeoutAction " << SourceName(s.TimeoutAction)
         << ", WarningMessage " << SourceName(s.WarningMessage) << ", WarningCaption "
         << SourceName(s.WarningCaption) << ", HideFromTaskList " << SourceName(s.HideFromTaskList)
         << ", BodyBackColor " << SourceName(s.BodyBackColor) << ", BodyForeColor "
         << SourceName(s.BodyForeColor) << ", BotLineBackColor " << SourceName(s.BotLineBackColor)
         << ", BotLineForeColor " << SourceName(s.BotLineForeColor) << ", TopLineBackColor "
         << SourceName(s.TopLineBackColor) << ", TopLineForeColor "
         << SourceName(s.TopLineForeColor) << ", IgnoreWhileDisplayRequired "
         << SourceName(s.IgnoreWhileDisplayRequired) << ", WaitForFirstInput "
         << SourceName(s.WaitForFirstInput) << ", IgnoreInjectedInput "
         << SourceName(s.IgnoreInjectedInput) << ", ExemptGroups " << SourceName(s.ExemptGroups)
         << ", HoldOffPrograms " << SourceName(s.HoldOffPrograms) << ", HoldOffLimitSeconds "
         << SourceName(s.HoldOffLimitSeconds) << "}";
}

}  // namespace dozewarden
