#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kDanish = {
    "da",
    "Danish",
    PluralRule::kOne,
    {
        "!!! ADVARSEL !!!",
        "Computeren låses, når tiden er gået.",
        "Du bliver logget af, når tiden er gået.",
        "Tidsgrænsen nærmer sig! Men »Gør ingenting« er valgt.",
        "Computeren genstartes, når tiden er gået.",
        "Computeren lukkes, når tiden er gået.",
        "Forbindelsen til din session afbrydes, når tiden er gået.",
        "Brugeren trykkede på en tast eller flyttede musen",
        "Computeren har ikke været inaktiv siden {datetime}",
        "Et program holder skærmen tændt; inaktivitetstiden står stille",
        "Et program fra HoldOffPrograms kører; inaktivitetstiden står stille",
        "Windows låste ikke computeren.",
        "Windows loggede dig ikke af.",
        "Windows genstartede ikke computeren.",
        "Windows lukkede ikke computeren.",
        "Windows afbrød ikke forbindelsen til din session.",
        "Der prøves igen hvert minut.",
    },
    {{
        {.one = "{seconds} sekund tilbage på {computer}",
         .other = "{seconds} sekunder tilbage på {computer}"},
        {.one = "Inaktiv i {seconds} sekund", .other = "Inaktiv i {seconds} sekunder"},
        {.one = "Computeren blev erklæret inaktiv {datetime} efter {seconds} sekund",
         .other = "Computeren blev erklæret inaktiv {datetime} efter {seconds} sekunder"},
        {.one = "Log af efter {seconds} sekunds inaktivitet.",
         .other = "Log af efter {seconds} sekunders inaktivitet."},
    }},
};

}  // namespace dozewarden::texts
