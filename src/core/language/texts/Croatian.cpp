#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kCroatian = {
    "hr",
    "Croatian",
    PluralRule::kSouthSlavic,
    {
        "!!! UPOZORENJE !!!",
        "Kad vrijeme istekne, računalo će se zaključati.",
        "Kad vrijeme istekne, bit ćete odjavljeni.",
        "Vrijeme uskoro istječe! No postavljeno je „Ne čini ništa”.",
        "Kad vrijeme istekne, ovo će se računalo ponovno pokrenuti.",
        "Kad vrijeme istekne, ovo će se računalo isključiti.",
        "Kad vrijeme istekne, veza s vašom sesijom bit će prekinuta.",
        "Korisnik je pritisnuo tipku ili pomaknuo miš",
        "Računalo više nije neaktivno od {datetime}",
        "Program drži zaslon uključenim; vrijeme neaktivnosti stoji",
        "Pokrenut je program s popisa HoldOffPrograms; vrijeme neaktivnosti stoji",
        "Windows nije zaključao računalo.",
        "Windows vas nije odjavio.",
        "Windows nije ponovno pokrenuo ovo računalo.",
        "Windows nije isključio ovo računalo.",
        "Windows nije prekinuo vezu s vašom sesijom.",
        "Novi pokušaj svake minute.",
    },
    {{
        {.one = "Preostala je još {seconds} sekunda na računalu {computer}",
         .few = "Preostale su još {seconds} sekunde na računalu {computer}",
         .other = "Preostalo je još {seconds} sekundi na računalu {computer}"},
        {.one = "Neaktivnost: {seconds} sekunda",
         .few = "Neaktivnost: {seconds} sekunde",
         .other = "Neaktivnost: {seconds} sekundi"},
        {.one = "Računalo je proglašeno neaktivnim {datetime}, nakon {seconds} sekunde",
         .few = "Računalo je proglašeno neaktivnim {datetime}, nakon {seconds} sekunde",
         .other = "Računalo je proglašeno neaktivnim {datetime}, nakon {seconds} sekundi"},
        {.one = "Odjava nakon {seconds} sekunde neaktivnosti.",
         .few = "Odjava nakon {seconds} sekunde neaktivnosti.",
         .other = "Odjava nakon {seconds} sekundi neaktivnosti."},
    }},
};

}  // namespace dozewarden::texts
