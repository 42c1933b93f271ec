#pragma once

#include <ostream>

#include "settings/Settings.h"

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
         << "\", TopLineForeColor \"" << s.TopLineForeColor << "\"}";
}

}  // namespace dozewarden
