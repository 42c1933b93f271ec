#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kPolish = {
    "pl",
    "Polish",
    PluralRule::kPolish,
    {
        "!!! UWAGA !!!",
        "Po upływie czasu komputer zostanie zablokowany.",
        "Po upływie czasu nastąpi wylogowanie.",
        "Limit czasu wkrótce minie! Ustawiono jednak opcję „Nic nie rób”.",
        "Po upływie czasu ten komputer zostanie uruchomiony ponownie.",
        "Po upływie czasu ten komputer zostanie wyłączony.",
        "Po upływie czasu sesja zostanie rozłączona.",
        "Użytkownik nacisnął klawisz lub poruszył myszą",
        "Komputer przestał być bezczynny: {datetime}",
        "Program utrzymuje włączony ekran; czas bezczynności jest wstrzymany",
        "Działa program z listy HoldOffPrograms; czas bezczynności jest wstrzymany",
        "System Windows nie zablokował komputera.",
        "System Windows nie wylogował Cię.",
        "System Windows nie uruchomił ponownie tego komputera.",
        "System Windows nie wyłączył tego komputera.",
        "System Windows nie rozłączył sesji.",
        "Ponowna próba co minutę.",
    },
    {{
        {.one = "Pozostała {seconds} sekunda na komputerze {computer}",
         .few = "Pozostały {seconds} sekundy na komputerze {computer}",
         .many = "Pozostało {seconds} sekund na komputerze {computer}"},
        {.one = "Czas bezczynności: {seconds} sekunda",
         .few = "Czas bezczynności: {seconds} sekundy",
         .many = "Czas bezczynności: {seconds} sekund"},
        {.one = "Komputer uznano za bezczynny {datetime}, po {seconds} sekundzie",
         .few = "Komputer uznano za bezczynny {datetime}, po {seconds} sekundach",
         .many = "Komputer uznano za bezczynny {datetime}, po {seconds} sekundach"},
        {.one = "Wylogowanie po {seconds} sekundzie bezczynności.",
         .few = "Wylogowanie po {seconds} sekundach bezczynności.",
         .many = "Wylogowanie po {seconds} sekundach bezczynności."},
    }},
};

}  // namespace dozewarden::texts
