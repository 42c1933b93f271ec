#include "language/texts/Languages.h"

namespace dozewarden::texts {

// A noun after a number stays singular: one form serves every count.
constinit const WindowLanguage kHungarian = {
    "hu",
    "Hungarian",
    PluralRule::kNone,
    {
        "!!! FIGYELEM !!!",
        "Az idő lejártakor a számítógép zárolódik.",
        "Az idő lejártakor a rendszer kijelentkezteti Önt.",
        "Hamarosan lejár az idő! A beállított művelet azonban „Nincs művelet”.",
        "Az idő lejártakor a számítógép újraindul.",
        "Az idő lejártakor a számítógép leáll.",
        "Az idő lejártakor a rendszer bontja a munkamenet kapcsolatát.",
        "A felhasználó lenyomott egy billentyűt vagy megmozdította az egeret",
        "A számítógép {datetime} óta nem tétlen",
        "Egy program bekapcsolva tartja a kijelzőt; a tétlenségi idő szünetel",
        "Fut egy program a HoldOffPrograms listából; a tétlenségi idő szünetel",
        "A Windows nem zárolta a számítógépet.",
        "A Windows nem jelentkeztette ki Önt.",
        "A Windows nem indította újra a számítógépet.",
        "A Windows nem állította le a számítógépet.",
        "A Windows nem bontotta a munkamenet kapcsolatát.",
        "Percenként új próbálkozás következik.",
    },
    {{
        {.other = "Hátralévő idő a(z) {computer} gépen: {seconds} másodperc"},
        {.other = "{seconds} másodperce tétlen"},
        {.other = "A számítógép {seconds} másodperc után, {datetime} időpontban tétlennek "
                  "minősült"},
        {.other = "Kijelentkezés {seconds} másodperc tétlenség után."},
    }},
};

}  // namespace dozewarden::texts
