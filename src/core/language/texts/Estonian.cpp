#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kEstonian = {
    "et",
    "Estonian",
    PluralRule::kOne,
    {
        "!!! HOIATUS !!!",
        "Kui aeg saab täis, arvuti lukustatakse.",
        "Kui aeg saab täis, logitakse teid välja.",
        "Ajalõpp läheneb! Kuid määratud on „Ära tee midagi”.",
        "Kui aeg saab täis, see arvuti taaskäivitatakse.",
        "Kui aeg saab täis, see arvuti lülitatakse välja.",
        "Kui aeg saab täis, katkestatakse ühendus teie seansiga.",
        "Kasutaja vajutas klahvi või liigutas hiirt",
        "Arvuti pole alates {datetime} enam jõude",
        "Programm hoiab kuva sees; jõudeaeg seisab",
        "Töötab programm loendist HoldOffPrograms; jõudeaeg seisab",
        "Windows ei lukustanud arvutit.",
        "Windows ei loginud teid välja.",
        "Windows ei taaskäivitanud seda arvutit.",
        "Windows ei lülitanud seda arvutit välja.",
        "Windows ei katkestanud ühendust teie seansiga.",
        "Uus katse iga minuti järel.",
    },
    {{
        {.one = "Arvutis {computer} on jäänud {seconds} sekund",
         .other = "Arvutis {computer} on jäänud {seconds} sekundit"},
        {.one = "Jõude {seconds} sekund", .other = "Jõude {seconds} sekundit"},
        {.one = "Arvuti loeti jõudeolekusse {datetime} pärast {seconds} sekundit",
         .other = "Arvuti loeti jõudeolekusse {datetime} pärast {seconds} sekundit"},
        {.one = "Väljalogimine pärast {seconds} sekundit jõudeolekut.",
         .other = "Väljalogimine pärast {seconds} sekundit jõudeolekut."},
    }},
};

}  // namespace dozewarden::texts
