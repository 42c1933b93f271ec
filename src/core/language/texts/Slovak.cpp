#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kSlovak = {
    "sk",
    "Slovak",
    PluralRule::kCzech,
    {
        "!!! POZOR !!!",
        "Po uplynutí času sa počítač zamkne.",
        "Po uplynutí času budete odhlásení.",
        "Časový limit sa blíži! Nastavená je však akcia „Nerobiť nič“.",
        "Po uplynutí času sa tento počítač reštartuje.",
        "Po uplynutí času sa tento počítač vypne.",
        "Po uplynutí času sa relácia odpojí.",
        "Používateľ stlačil kláves alebo pohol myšou",
        "Počítač už nie je nečinný od {datetime}",
        "Program udržiava obrazovku zapnutú; čas nečinnosti sa nepočíta",
        "Beží program zo zoznamu HoldOffPrograms; čas nečinnosti sa nepočíta",
        "Systém Windows počítač nezamkol.",
        "Systém Windows vás neodhlásil.",
        "Systém Windows tento počítač nereštartoval.",
        "Systém Windows tento počítač nevypol.",
        "Systém Windows reláciu neodpojil.",
        "Ďalší pokus sa uskutoční každú minútu.",
    },
    {{
        {.one = "Zostáva {seconds} sekunda na počítači {computer}",
         .few = "Zostávajú {seconds} sekundy na počítači {computer}",
         .other = "Zostáva {seconds} sekúnd na počítači {computer}"},
        {.one = "Nečinnosť: {seconds} sekunda",
         .few = "Nečinnosť: {seconds} sekundy",
         .other = "Nečinnosť: {seconds} sekúnd"},
        {.one = "Počítač bol {datetime} po {seconds} sekunde označený za nečinný",
         .few = "Počítač bol {datetime} po {seconds} sekundách označený za nečinný",
         .other = "Počítač bol {datetime} po {seconds} sekundách označený za nečinný"},
        {.one = "Odhlásenie po {seconds} sekunde nečinnosti.",
         .few = "Odhlásenie po {seconds} sekundách nečinnosti.",
         .other = "Odhlásenie po {seconds} sekundách nečinnosti."},
    }},
};

}  // namespace dozewarden::texts
