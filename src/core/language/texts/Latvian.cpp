#include "language/texts/Languages.h"

namespace dozewarden::texts {

// The counts of the "zero" form (0, 10-20, 30, ...) take the plural as the rest do.
constinit const WindowLanguage kLatvian = {
    "lv",
    "Latvian",
    PluralRule::kLatvian,
    {
        "!!! BRĪDINĀJUMS !!!",
        "Kad laiks beigsies, dators tiks bloķēts.",
        "Kad laiks beigsies, jūs tiksiet izrakstīts.",
        "Noildze tuvojas! Taču ir iestatīts “Nedarīt neko”.",
        "Kad laiks beigsies, šis dators tiks restartēts.",
        "Kad laiks beigsies, šis dators tiks izslēgts.",
        "Kad laiks beigsies, jūsu sesija tiks atvienota.",
        "Lietotājs nospieda taustiņu vai pakustināja peli",
        "Dators vairs nav dīkstāvē kopš {datetime}",
        "Programma uztur displeju ieslēgtu; dīkstāves laiks ir apturēts",
        "Darbojas programma no saraksta HoldOffPrograms; dīkstāves laiks ir apturēts",
        "Windows nebloķēja datoru.",
        "Windows jūs neizrakstīja.",
        "Windows nerestartēja šo datoru.",
        "Windows neizslēdza šo datoru.",
        "Windows neatvienoja jūsu sesiju.",
        "Atkārtots mēģinājums ik minūti.",
    },
    {{
        {.zero = "Datorā {computer} atlikušas {seconds} sekundes",
         .one = "Datorā {computer} atlikusi {seconds} sekunde",
         .other = "Datorā {computer} atlikušas {seconds} sekundes"},
        {.zero = "Dīkstāvē {seconds} sekundes",
         .one = "Dīkstāvē {seconds} sekundi",
         .other = "Dīkstāvē {seconds} sekundes"},
        {.zero = "Dators tika atzīts par dīkstāvē esošu {datetime} pēc {seconds} sekundēm",
         .one = "Dators tika atzīts par dīkstāvē esošu {datetime} pēc {seconds} sekundes",
         .other = "Dators tika atzīts par dīkstāvē esošu {datetime} pēc {seconds} sekundēm"},
        {.zero = "Izrakstīšanās pēc {seconds} sekundēm dīkstāves.",
         .one = "Izrakstīšanās pēc {seconds} sekundes dīkstāves.",
         .other = "Izrakstīšanās pēc {seconds} sekundēm dīkstāves."},
    }},
};

}  // namespace dozewarden::texts
