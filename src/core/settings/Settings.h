#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dozewarden {

// Program-wide settings: filled at start-up from defaults, the command line and
// the per-user registry key (in that order), read-only afterwards.
struct Settings {
    std::int64_t TimeoutSeconds = 300;
    std::int64_t WarningSeconds = 60;
    std::string TimeoutAction = "logout";
    std::string WarningMessage = "You will be logged out when the timer expires.";
    std::string WarningCaption = "!!! WARNING !!!";
    bool HideFromTaskList = false;
    std::string ComputerName;
    // Colour texts: decimal or "&H" + BBGGRR, turned into numbers when applied.
    std::string BodyBackColor = "16777215";
    std::string BodyForeColor = "170";
    std::string BotLineBackColor = "170";
    std::string BotLineForeColor = "16777215";
    std::string TopLineBackColor = "11141120";
    std::string TopLineForeColor = "16777215";
    // While a program keeps the display on (or the shell is in presentation mode or runs
    // a full-screen Direct3D program), the idle time does not grow.
    bool IgnoreWhileDisplayRequired = false;
    // After start, the idle count begins only at the first input.
    bool WaitForFirstInput = false;
    // Input that a program injects (SendInput) is no activity; only the devices' is.
    bool IgnoreInjectedInput = false;
    // Read from policy only, never from the user's own key, since each of them lets a
    // session go unguarded. Groups (SIDs or names) whose members are never warned or
    // acted on.
    std::vector<std::string> ExemptGroups;
    // Image names ("render.exe") or full paths: while a process of this session runs one,
    // the idle time stands still, for at most HoldOffLimitSeconds per idle period (0: no cap).
    std::vector<std::string> HoldOffPrograms;
    std::int64_t HoldOffLimitSeconds = 0;

    bool operator==(const Settings&) const = default;
};

}  // namespace dozewarden
