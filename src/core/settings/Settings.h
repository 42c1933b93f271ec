#pragma once

#include <cstdint>
#include <string>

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

    bool operator==(const Settings&) const = default;
};

}  // namespace dozewarden
