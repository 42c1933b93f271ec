#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kDutch = {
    "nl",
    "Dutch",
    PluralRule::kOne,
    {
        "!!! WAARSCHUWING !!!",
        "Uw computer wordt vergrendeld als de tijd om is.",
        "U wordt afgemeld als de tijd om is.",
        "De time-out is bijna bereikt! Er is echter ‘Niets doen’ ingesteld.",
        "Deze computer wordt opnieuw opgestart als de tijd om is.",
        "Deze computer wordt afgesloten als de tijd om is.",
        "De verbinding met uw sessie wordt verbroken als de tijd om is.",
        "De gebruiker heeft een toets ingedrukt of de muis bewogen",
        "De computer is sinds {datetime} niet meer inactief",
        "Een programma houdt het scherm aan; de inactiviteitstijd staat stil",
        "Er draait een programma uit HoldOffPrograms; de inactiviteitstijd staat stil",
        "Windows heeft de computer niet vergrendeld.",
        "Windows heeft u niet afgemeld.",
        "Windows heeft deze computer niet opnieuw opgestart.",
        "Windows heeft deze computer niet afgesloten.",
        "Windows heeft de verbinding met uw sessie niet verbroken.",
        "Elke minuut volgt een nieuwe poging.",
    },
    {{
        {.one = "Nog {seconds} seconde op {computer}",
         .other = "Nog {seconds} seconden op {computer}"},
        {.one = "Al {seconds} seconde inactief", .other = "Al {seconds} seconden inactief"},
        {.one = "De computer is op {datetime} na {seconds} seconde inactief verklaard",
         .other = "De computer is op {datetime} na {seconds} seconden inactief verklaard"},
        {.one = "Afmelden na {seconds} seconde inactiviteit.",
         .other = "Afmelden na {seconds} seconden inactiviteit."},
    }},
};

}  // namespace dozewarden::texts
