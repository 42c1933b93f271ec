#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kGerman = {
    "de",
    "German",
    PluralRule::kOne,
    {
        "!!! ACHTUNG !!!",
        "Ihr Computer wird gesperrt, wenn die Zeit abgelaufen ist.",
        "Sie werden abgemeldet, wenn die Zeit abgelaufen ist.",
        "Die Zeit ist gleich abgelaufen! Eingestellt ist aber „Nichts tun“.",
        "Dieser Computer wird neu gestartet, wenn die Zeit abgelaufen ist.",
        "Dieser Computer wird heruntergefahren, wenn die Zeit abgelaufen ist.",
        "Ihre Sitzung wird getrennt, wenn die Zeit abgelaufen ist.",
        "Eine Taste wurde gedrückt oder die Maus bewegt",
        "Der Computer ist seit {datetime} nicht mehr im Leerlauf",
        "Ein Programm hält den Bildschirm eingeschaltet; die Leerlaufzeit ruht",
        "Ein Programm aus HoldOffPrograms läuft; die Leerlaufzeit ruht",
        "Windows hat den Computer nicht gesperrt.",
        "Windows hat Sie nicht abgemeldet.",
        "Windows hat den Computer nicht neu gestartet.",
        "Windows hat den Computer nicht heruntergefahren.",
        "Windows hat Ihre Sitzung nicht getrennt.",
        "Jede Minute folgt ein neuer Versuch.",
    },
    {{
        {.one = "Noch {seconds} Sekunde auf {computer}",
         .other = "Noch {seconds} Sekunden auf {computer}"},
        {.one = "Seit {seconds} Sekunde im Leerlauf",
         .other = "Seit {seconds} Sekunden im Leerlauf"},
        {.one = "Leerlauf festgestellt am {datetime}, nach {seconds} Sekunde",
         .other = "Leerlauf festgestellt am {datetime}, nach {seconds} Sekunden"},
        {.one = "Abmeldung nach {seconds} Sekunde Leerlauf.",
         .other = "Abmeldung nach {seconds} Sekunden Leerlauf."},
    }},
};

}  // namespace dozewarden::texts
