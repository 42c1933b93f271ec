#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kFinnish = {
    "fi",
    "Finnish",
    PluralRule::kOne,
    {
        "!!! VAROITUS !!!",
        "Tietokone lukitaan, kun aika loppuu.",
        "Sinut kirjataan ulos, kun aika loppuu.",
        "Aikakatkaisu lähestyy! Asetuksena on kuitenkin ”Älä tee mitään”.",
        "Tietokone käynnistetään uudelleen, kun aika loppuu.",
        "Tietokone sammutetaan, kun aika loppuu.",
        "Istunnon yhteys katkaistaan, kun aika loppuu.",
        "Käyttäjä painoi näppäintä tai liikutti hiirtä",
        "Tietokone on ollut taas käytössä {datetime} alkaen",
        "Ohjelma pitää näytön päällä; käyttämättömyysaika on pysähdyksissä",
        "HoldOffPrograms-luettelon ohjelma on käynnissä; käyttämättömyysaika on pysähdyksissä",
        "Windows ei lukinnut tietokonetta.",
        "Windows ei kirjannut sinua ulos.",
        "Windows ei käynnistänyt tietokonetta uudelleen.",
        "Windows ei sammuttanut tietokonetta.",
        "Windows ei katkaissut istunnon yhteyttä.",
        "Uusi yritys joka minuutti.",
    },
    {{
        {.one = "{seconds} sekunti jäljellä tietokoneella {computer}",
         .other = "{seconds} sekuntia jäljellä tietokoneella {computer}"},
        {.one = "Käyttämättä {seconds} sekunti", .other = "Käyttämättä {seconds} sekuntia"},
        {.one = "Tietokone todettiin käyttämättömäksi {datetime} {seconds} sekunnin jälkeen",
         .other = "Tietokone todettiin käyttämättömäksi {datetime} {seconds} sekunnin jälkeen"},
        {.one = "Uloskirjaus {seconds} sekunnin käyttämättömyyden jälkeen.",
         .other = "Uloskirjaus {seconds} sekunnin käyttämättömyyden jälkeen."},
    }},
};

}  // namespace dozewarden::texts
