#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kCatalan = {
    "ca",
    "Catalan",
    PluralRule::kOne,
    {
        "!!! ATENCIÓ !!!",
        "L’ordinador es bloquejarà quan s’acabi el temps.",
        "Es tancarà la sessió quan s’acabi el temps.",
        "El temps d’espera està a punt d’esgotar-se! Tanmateix, s’ha configurat «No facis res».",
        "Aquest ordinador es reiniciarà quan s’acabi el temps.",
        "Aquest ordinador s’aturarà quan s’acabi el temps.",
        "La sessió es desconnectarà quan s’acabi el temps.",
        "L’usuari ha premut una tecla o ha mogut el ratolí",
        "L’ordinador ja no està inactiu des del {datetime}",
        "Un programa manté la pantalla encesa; el temps d’inactivitat està en pausa",
        "S’està executant un programa de HoldOffPrograms; el temps d’inactivitat està en pausa",
        "El Windows no ha bloquejat l’ordinador.",
        "El Windows no ha tancat la sessió.",
        "El Windows no ha reiniciat aquest ordinador.",
        "El Windows no ha aturat aquest ordinador.",
        "El Windows no ha desconnectat la sessió.",
        "Es tornarà a provar cada minut.",
    },
    {{
        {.one = "Queda {seconds} segon a {computer}",
         .other = "Queden {seconds} segons a {computer}"},
        {.one = "{seconds} segon d’inactivitat", .other = "{seconds} segons d’inactivitat"},
        {.one = "L’ordinador s’ha declarat inactiu el {datetime} després de {seconds} segon",
         .other = "L’ordinador s’ha declarat inactiu el {datetime} després de {seconds} segons"},
        {.one = "Tancament de sessió després de {seconds} segon d’inactivitat.",
         .other = "Tancament de sessió després de {seconds} segons d’inactivitat."},
    }},
};

}  // namespace dozewarden::texts
