#include "language/texts/Languages.h"

namespace dozewarden::texts {

// Signing out is "deconectare", as the Start menu says; a disconnected session has its
// connection interrupted ("întreruptă"), and shutting down is "închidere". From 20 on, a
// count takes "de".
constinit const WindowLanguage kRomanian = {
    "ro",
    "Romanian",
    PluralRule::kRomanian,
    {
        "!!! ATENȚIE !!!",
        "Computerul va fi blocat când expiră timpul.",
        "Veți fi deconectat când expiră timpul.",
        "Timpul aproape a expirat! Dar este setată acțiunea „Nicio acțiune”.",
        "Acest computer va fi repornit când expiră timpul.",
        "Acest computer se va închide când expiră timpul.",
        "Conexiunea la sesiunea dvs. va fi întreruptă când expiră timpul.",
        "Utilizatorul a apăsat o tastă sau a mișcat mouse-ul",
        "Computerul nu mai este inactiv din {datetime}",
        "Un program ține afișajul pornit; timpul de inactivitate este în pauză",
        "Rulează un program din HoldOffPrograms; timpul de inactivitate este în pauză",
        "Windows nu a blocat computerul.",
        "Windows nu v-a deconectat.",
        "Windows nu a repornit acest computer.",
        "Windows nu a închis acest computer.",
        "Windows nu a întrerupt conexiunea la sesiunea dvs.",
        "Se va încerca din nou în fiecare minut.",
    },
    {{
        {.one = "A mai rămas {seconds} secundă pe {computer}",
         .few = "Au mai rămas {seconds} secunde pe {computer}",
         .other = "Au mai rămas {seconds} de secunde pe {computer}"},
        {.one = "Inactiv de {seconds} secundă",
         .few = "Inactiv de {seconds} secunde",
         .other = "Inactiv de {seconds} de secunde"},
        {.one = "Computerul a fost declarat inactiv la {datetime}, după {seconds} secundă",
         .few = "Computerul a fost declarat inactiv la {datetime}, după {seconds} secunde",
         .other = "Computerul a fost declarat inactiv la {datetime}, după {seconds} de secunde"},
        {.one = "Deconectare după {seconds} secundă de inactivitate.",
         .few = "Deconectare după {seconds} secunde de inactivitate.",
         .other = "Deconectare după {seconds} de secunde de inactivitate."},
    }},
};

}  // namespace dozewarden::texts
