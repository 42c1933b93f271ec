#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kSwedish = {
    "sv",
    "Swedish",
    PluralRule::kOne,
    {
        "!!! VARNING !!!",
        "Datorn låses när tiden har gått ut.",
        "Du loggas ut när tiden har gått ut.",
        "Tidsgränsen närmar sig! Men ”Gör ingenting” är inställt.",
        "Datorn startas om när tiden har gått ut.",
        "Datorn stängs av när tiden har gått ut.",
        "Sessionen kopplas från när tiden har gått ut.",
        "Användaren tryckte på en tangent eller flyttade musen",
        "Datorn är inte längre inaktiv sedan {datetime}",
        "Ett program håller skärmen på; inaktivitetstiden står still",
        "Ett program i HoldOffPrograms körs; inaktivitetstiden står still",
        "Windows låste inte datorn.",
        "Windows loggade inte ut dig.",
        "Windows startade inte om datorn.",
        "Windows stängde inte av datorn.",
        "Windows kopplade inte från sessionen.",
        "Ett nytt försök görs varje minut.",
    },
    {{
        {.one = "{seconds} sekund kvar på {computer}",
         .other = "{seconds} sekunder kvar på {computer}"},
        {.one = "Inaktiv i {seconds} sekund", .other = "Inaktiv i {seconds} sekunder"},
        {.one = "Datorn förklarades inaktiv {datetime} efter {seconds} sekund",
         .other = "Datorn förklarades inaktiv {datetime} efter {seconds} sekunder"},
        {.one = "Utloggning efter {seconds} sekunds inaktivitet.",
         .other = "Utloggning efter {seconds} sekunders inaktivitet."},
    }},
};

}  // namespace dozewarden::texts
