#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kCzech = {
    "cs",
    "Czech",
    PluralRule::kCzech,
    {
        "!!! POZOR !!!",
        "Po uplynutí času bude počítač uzamčen.",
        "Po uplynutí času budete odhlášeni.",
        "Časový limit se blíží! Nastavena je však akce „Nic nedělat“.",
        "Po uplynutí času bude tento počítač restartován.",
        "Po uplynutí času bude tento počítač vypnut.",
        "Po uplynutí času bude relace odpojena.",
        "Uživatel stiskl klávesu nebo pohnul myší",
        "Počítač přestal být nečinný: {datetime}",
        "Program udržuje obrazovku zapnutou; doba nečinnosti se nepočítá",
        "Běží program ze seznamu HoldOffPrograms; doba nečinnosti se nepočítá",
        "Systém Windows počítač neuzamkl.",
        "Systém Windows vás neodhlásil.",
        "Systém Windows tento počítač nerestartoval.",
        "Systém Windows tento počítač nevypnul.",
        "Systém Windows relaci neodpojil.",
        "Další pokus proběhne každou minutu.",
    },
    {{
        {.one = "Zbývá {seconds} sekunda na počítači {computer}",
         .few = "Zbývají {seconds} sekundy na počítači {computer}",
         .other = "Zbývá {seconds} sekund na počítači {computer}"},
        {.one = "Nečinnost: {seconds} sekunda",
         .few = "Nečinnost: {seconds} sekundy",
         .other = "Nečinnost: {seconds} sekund"},
        {.one = "Počítač byl {datetime} po {seconds} sekundě označen za nečinný",
         .few = "Počítač byl {datetime} po {seconds} sekundách označen za nečinný",
         .other = "Počítač byl {datetime} po {seconds} sekundách označen za nečinný"},
        {.one = "Odhlášení po {seconds} sekundě nečinnosti.",
         .few = "Odhlášení po {seconds} sekundách nečinnosti.",
         .other = "Odhlášení po {seconds} sekundách nečinnosti."},
    }},
};

}  // namespace dozewarden::texts
