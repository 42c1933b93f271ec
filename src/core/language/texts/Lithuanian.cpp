#include "language/texts/Languages.h"

namespace dozewarden::texts {

// Signing out ends the session ("užbaigtas"); a disconnected one is "atjungtas".
constinit const WindowLanguage kLithuanian = {
    "lt",
    "Lithuanian",
    PluralRule::kLithuanian,
    {
        "!!! ĮSPĖJIMAS !!!",
        "Kai laikas baigsis, kompiuteris bus užrakintas.",
        "Kai laikas baigsis, jūsų seansas bus užbaigtas.",
        "Skirtasis laikas baigiasi! Tačiau nustatyta „Nieko nedaryti“.",
        "Kai laikas baigsis, šis kompiuteris bus paleistas iš naujo.",
        "Kai laikas baigsis, šis kompiuteris bus išjungtas.",
        "Kai laikas baigsis, jūsų seansas bus atjungtas.",
        "Naudotojas paspaudė klavišą arba pajudino pelę",
        "Kompiuteris nebėra neveikos būsenos nuo {datetime}",
        "Programa neleidžia išjungti ekrano; neveikos laikas sustabdytas",
        "Veikia programa iš sąrašo HoldOffPrograms; neveikos laikas sustabdytas",
        "Windows neužrakino kompiuterio.",
        "Windows neužbaigė jūsų seanso.",
        "Windows nepaleido šio kompiuterio iš naujo.",
        "Windows neišjungė šio kompiuterio.",
        "Windows neatjungė jūsų seanso.",
        "Bandoma iš naujo kas minutę.",
    },
    {{
        {.one = "Kompiuteryje {computer} liko {seconds} sekundė",
         .few = "Kompiuteryje {computer} liko {seconds} sekundės",
         .other = "Kompiuteryje {computer} liko {seconds} sekundžių"},
        {.one = "Neveika: {seconds} sekundė",
         .few = "Neveika: {seconds} sekundės",
         .other = "Neveika: {seconds} sekundžių"},
        {.one = "Kompiuteris pripažintas neveikiančiu {datetime}, po {seconds} sekundės",
         .few = "Kompiuteris pripažintas neveikiančiu {datetime}, po {seconds} sekundžių",
         .other = "Kompiuteris pripažintas neveikiančiu {datetime}, po {seconds} sekundžių"},
        {.one = "Seansas baigiamas po {seconds} sekundės neveikos.",
         .few = "Seansas baigiamas po {seconds} sekundžių neveikos.",
         .other = "Seansas baigiamas po {seconds} sekundžių neveikos."},
    }},
};

}  // namespace dozewarden::texts
