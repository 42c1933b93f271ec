#include "language/texts/Languages.h"

namespace dozewarden::texts {

// Bokmål, which Windows ships; Nynorsk readers get it too.
constinit const WindowLanguage kNorwegian = {
    "nb",
    "Norwegian (Bokmål)",
    PluralRule::kOne,
    {
        "!!! ADVARSEL !!!",
        "Datamaskinen låses når tiden er ute.",
        "Du blir logget av når tiden er ute.",
        "Tidsavbruddet nærmer seg! Men «Ikke gjør noe» er angitt.",
        "Datamaskinen startes på nytt når tiden er ute.",
        "Datamaskinen slås av når tiden er ute.",
        "Økten din kobles fra når tiden er ute.",
        "Brukeren trykket på en tast eller flyttet musen",
        "Datamaskinen har ikke vært inaktiv siden {datetime}",
        "Et program holder skjermen på; inaktivitetstiden står stille",
        "Et program fra HoldOffPrograms kjører; inaktivitetstiden står stille",
        "Windows låste ikke datamaskinen.",
        "Windows logget deg ikke av.",
        "Windows startet ikke datamaskinen på nytt.",
        "Windows slo ikke av datamaskinen.",
        "Windows koblet ikke fra økten din.",
        "Prøver igjen hvert minutt.",
    },
    {{
        {.one = "{seconds} sekund igjen på {computer}",
         .other = "{seconds} sekunder igjen på {computer}"},
        {.one = "Inaktiv i {seconds} sekund", .other = "Inaktiv i {seconds} sekunder"},
        {.one = "Datamaskinen ble erklært inaktiv {datetime} etter {seconds} sekund",
         .other = "Datamaskinen ble erklært inaktiv {datetime} etter {seconds} sekunder"},
        {.one = "Avlogging etter {seconds} sekund uten aktivitet.",
         .other = "Avlogging etter {seconds} sekunder uten aktivitet."},
    }},
};

}  // namespace dozewarden::texts
