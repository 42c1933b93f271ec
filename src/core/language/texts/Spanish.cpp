#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kSpanish = {
    "es",
    "Spanish",
    PluralRule::kOne,
    {
        "¡¡¡ATENCIÓN!!!",
        "Su equipo se bloqueará cuando termine la cuenta atrás.",
        "Se cerrará su sesión cuando termine la cuenta atrás.",
        "¡El tiempo de espera está a punto de agotarse! Sin embargo, está configurado «No "
        "hacer nada».",
        "Este equipo se reiniciará cuando termine la cuenta atrás.",
        "Este equipo se apagará cuando termine la cuenta atrás.",
        "Su sesión se desconectará cuando termine la cuenta atrás.",
        "El usuario pulsó una tecla o movió el ratón",
        "El equipo dejó de estar inactivo el {datetime}",
        "Un programa mantiene la pantalla encendida; el tiempo de inactividad está en pausa",
        "Se está ejecutando un programa de HoldOffPrograms; el tiempo de inactividad está en pausa",
        "Windows no ha bloqueado el equipo.",
        "Windows no ha cerrado su sesión.",
        "Windows no ha reiniciado este equipo.",
        "Windows no ha apagado este equipo.",
        "Windows no ha desconectado su sesión.",
        "Se volverá a intentar cada minuto.",
    },
    {{
        {.one = "Queda {seconds} segundo en {computer}",
         .other = "Quedan {seconds} segundos en {computer}"},
        {.one = "{seconds} segundo de inactividad", .other = "{seconds} segundos de inactividad"},
        {.one = "El equipo se declaró inactivo el {datetime} tras {seconds} segundo",
         .other = "El equipo se declaró inactivo el {datetime} tras {seconds} segundos"},
        {.one = "Cierre de sesión tras {seconds} segundo de inactividad.",
         .other = "Cierre de sesión tras {seconds} segundos de inactividad."},
    }},
};

}  // namespace dozewarden::texts
