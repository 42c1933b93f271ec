#include "language/texts/Languages.h"

namespace dozewarden::texts {

// As in Portugal's Windows: shutting down is "encerrar", disconnecting "desligar".
constinit const WindowLanguage kPortuguesePortugal = {
    "pt-PT",
    "Portuguese (Portugal)",
    PluralRule::kOne,
    {
        "!!! ATENÇÃO !!!",
        "O seu computador será bloqueado quando o tempo se esgotar.",
        "A sua sessão será terminada quando o tempo se esgotar.",
        "O tempo limite está a chegar ao fim! No entanto, está configurado «Não fazer nada».",
        "Este computador será reiniciado quando o tempo se esgotar.",
        "Este computador será encerrado quando o tempo se esgotar.",
        "A sua sessão será desligada quando o tempo se esgotar.",
        "O utilizador premiu uma tecla ou moveu o rato",
        "O computador deixou de estar inativo em {datetime}",
        "Um programa mantém o ecrã ligado; o tempo de inatividade está em pausa",
        "Está em execução um programa de HoldOffPrograms; o tempo de inatividade está em pausa",
        "O Windows não bloqueou o computador.",
        "O Windows não terminou a sua sessão.",
        "O Windows não reiniciou este computador.",
        "O Windows não encerrou este computador.",
        "O Windows não desligou a sua sessão.",
        "Nova tentativa a cada minuto.",
    },
    {{
        {.one = "{seconds} segundo restante em {computer}",
         .other = "{seconds} segundos restantes em {computer}"},
        {.one = "Inativo há {seconds} segundo", .other = "Inativo há {seconds} segundos"},
        {.one = "O computador foi considerado inativo em {datetime} após {seconds} segundo",
         .other = "O computador foi considerado inativo em {datetime} após {seconds} segundos"},
        {.one = "Fim de sessão após {seconds} segundo de inatividade.",
         .other = "Fim de sessão após {seconds} segundos de inatividade."},
    }},
};

}  // namespace dozewarden::texts
