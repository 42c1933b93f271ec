#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kSlovenian = {
    "sl",
    "Slovenian",
    PluralRule::kSlovenian,
    {
        "!!! OPOZORILO !!!",
        "Ko se čas izteče, bo računalnik zaklenjen.",
        "Ko se čas izteče, boste odjavljeni.",
        "Časovna omejitev se bliža! Vendar je nastavljeno »Ne naredi ničesar«.",
        "Ko se čas izteče, bo ta računalnik znova zagnan.",
        "Ko se čas izteče, bo ta računalnik zaustavljen.",
        "Ko se čas izteče, bo povezava z vašo sejo prekinjena.",
        "Uporabnik je pritisnil tipko ali premaknil miško",
        "Računalnik ni več nedejaven od {datetime}",
        "Program ohranja zaslon vklopljen; čas nedejavnosti miruje",
        "Izvaja se program s seznama HoldOffPrograms; čas nedejavnosti miruje",
        "Windows ni zaklenil računalnika.",
        "Windows vas ni odjavil.",
        "Windows ni znova zagnal tega računalnika.",
        "Windows ni zaustavil tega računalnika.",
        "Windows ni prekinil povezave z vašo sejo.",
        "Nov poskus vsako minuto.",
    },
    {{
        {.one = "Preostane še {seconds} sekunda v računalniku {computer}",
         .two = "Preostaneta še {seconds} sekundi v računalniku {computer}",
         .few = "Preostanejo še {seconds} sekunde v računalniku {computer}",
         .other = "Preostane še {seconds} sekund v računalniku {computer}"},
        {.one = "Nedejavnost: {seconds} sekunda",
         .two = "Nedejavnost: {seconds} sekundi",
         .few = "Nedejavnost: {seconds} sekunde",
         .other = "Nedejavnost: {seconds} sekund"},
        {.one = "Računalnik je bil {datetime} po {seconds} sekundi označen kot nedejaven",
         .two = "Računalnik je bil {datetime} po {seconds} sekundah označen kot nedejaven",
         .few = "Računalnik je bil {datetime} po {seconds} sekundah označen kot nedejaven",
         .other = "Računalnik je bil {datetime} po {seconds} sekundah označen kot nedejaven"},
        {.one = "Odjava po {seconds} sekundi nedejavnosti.",
         .two = "Odjava po {seconds} sekundah nedejavnosti.",
         .few = "Odjava po {seconds} sekundah nedejavnosti.",
         .other = "Odjava po {seconds} sekundah nedejavnosti."},
    }},
};

}  // namespace dozewarden::texts
