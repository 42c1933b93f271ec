#include "language/texts/Languages.h"

namespace dozewarden::texts {

// Signing out closes the session ("chiusa"); "disconnessa" is only for the session that
// stays.
constinit const WindowLanguage kItalian = {
    "it",
    "Italian",
    PluralRule::kOne,
    {
        "!!! ATTENZIONE !!!",
        "Il computer verrà bloccato allo scadere del tempo.",
        "La sessione verrà chiusa allo scadere del tempo.",
        "Il tempo sta per scadere! È però impostato «Non fare nulla».",
        "Questo computer verrà riavviato allo scadere del tempo.",
        "Questo computer verrà arrestato allo scadere del tempo.",
        "La sessione verrà disconnessa allo scadere del tempo.",
        "L’utente ha premuto un tasto o mosso il mouse",
        "Il computer non è più inattivo dal {datetime}",
        "Un programma mantiene acceso lo schermo; il tempo di inattività è sospeso",
        "È in esecuzione un programma di HoldOffPrograms; il tempo di inattività è sospeso",
        "Windows non ha bloccato il computer.",
        "Windows non ha chiuso la sessione.",
        "Windows non ha riavviato questo computer.",
        "Windows non ha arrestato questo computer.",
        "Windows non ha disconnesso la sessione.",
        "Nuovo tentativo ogni minuto.",
    },
    {{
        {.one = "{seconds} secondo rimanente su {computer}",
         .other = "{seconds} secondi rimanenti su {computer}"},
        {.one = "Inattivo da {seconds} secondo", .other = "Inattivo da {seconds} secondi"},
        {.one = "Il computer è stato dichiarato inattivo il {datetime} dopo {seconds} secondo",
         .other = "Il computer è stato dichiarato inattivo il {datetime} dopo {seconds} secondi"},
        {.one = "Chiusura della sessione dopo {seconds} secondo di inattività.",
         .other = "Chiusura della sessione dopo {seconds} secondi di inattività."},
    }},
};

}  // namespace dozewarden::texts
