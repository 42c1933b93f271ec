#include "language/texts/Languages.h"

namespace dozewarden::texts {

// In the Latin script, which Windows ships; readers of the Cyrillic script get it too.
constinit const WindowLanguage kSerbianLatin = {
    "sr-Latn",
    "Serbian (Latin)",
    PluralRule::kSouthSlavic,
    {
        "!!! UPOZORENJE !!!",
        "Kada vreme istekne, računar će biti zaključan.",
        "Kada vreme istekne, bićete odjavljeni.",
        "Vreme uskoro ističe! Ali podešeno je „Ne radi ništa”.",
        "Kada vreme istekne, ovaj računar će biti ponovo pokrenut.",
        "Kada vreme istekne, ovaj računar će biti isključen.",
        "Kada vreme istekne, veza sa vašom sesijom biće prekinuta.",
        "Korisnik je pritisnuo taster ili pomerio miš",
        "Računar više nije neaktivan od {datetime}",
        "Program drži ekran uključenim; vreme neaktivnosti stoji",
        "Pokrenut je program sa liste HoldOffPrograms; vreme neaktivnosti stoji",
        "Windows nije zaključao računar.",
        "Windows vas nije odjavio.",
        "Windows nije ponovo pokrenuo ovaj računar.",
        "Windows nije isključio ovaj računar.",
        "Windows nije prekinuo vezu sa vašom sesijom.",
        "Novi pokušaj svakog minuta.",
    },
    {{
        {.one = "Preostala je još {seconds} sekunda na računaru {computer}",
         .few = "Preostale su još {seconds} sekunde na računaru {computer}",
         .other = "Preostalo je još {seconds} sekundi na računaru {computer}"},
        {.one = "Neaktivnost: {seconds} sekunda",
         .few = "Neaktivnost: {seconds} sekunde",
         .other = "Neaktivnost: {seconds} sekundi"},
        {.one = "Računar je proglašen neaktivnim {datetime}, nakon {seconds} sekunde",
         .few = "Računar je proglašen neaktivnim {datetime}, nakon {seconds} sekunde",
         .other = "Računar je proglašen neaktivnim {datetime}, nakon {seconds} sekundi"},
        {.one = "Odjava nakon {seconds} sekunde neaktivnosti.",
         .few = "Odjava nakon {seconds} sekunde neaktivnosti.",
         .other = "Odjava nakon {seconds} sekundi neaktivnosti."},
    }},
};

}  // namespace dozewarden::texts
