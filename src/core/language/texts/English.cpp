#include "language/texts/Languages.h"

namespace dozewarden::texts {

// The program's own wording, word for word, with one form for every count as it has
// always had ("1 seconds remaining on PC-7").
constinit const WindowLanguage kEnglish = {
    "en",
    "English",
    PluralRule::kNone,
    {
        "!!! WARNING !!!",
        "Your workstation will be locked when the timer expires.",
        "You will be logged out when the timer expires.",
        "Timeout approaching! Do-Nothing has been configured, though.",
        "This workstation will be rebooted when the timer expires.",
        "This workstation will be shut down when the timer expires.",
        "Your session will be disconnected when the timer expires.",
        "User pressed a key or moved the mouse",
        "Computer stopped being IDLE at {datetime}",
        "A program keeps the display on; the idle time waits",
        "A program of HoldOffPrograms runs; the idle time waits",
        "Windows did not lock the workstation.",
        "Windows did not log you out.",
        "Windows did not reboot this workstation.",
        "Windows did not shut down this workstation.",
        "Windows did not disconnect your session.",
        "Trying again every minute.",
    },
    {{
        {.other = "{seconds} seconds remaining on {computer}"},
        {.other = "{seconds} second(s) have passed on idle"},
        {.other = "Computer was declared idle at {datetime} after {seconds} seconds"},
        {.other = "Logoff after idle {seconds} seconds."},
    }},
};

}  // namespace dozewarden::texts
