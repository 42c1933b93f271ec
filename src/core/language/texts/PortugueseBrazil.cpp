#include "language/texts/Languages.h"

namespace dozewarden::texts {

// Signing out ends the session ("encerrada"); only the session that stays is
// "desconectada". 0 and 1 take the singular.
constinit const WindowLanguage kPortugueseBrazil = {
    "pt-BR",
    "Portuguese (Brazil)",
    PluralRule::kZeroOrOne,
    {
        "!!! ATENÇÃO !!!",
        "Seu computador será bloqueado quando o tempo acabar.",
        "Sua sessão será encerrada quando o tempo acabar.",
        "O tempo limite está chegando! Mas a opção “Não fazer nada” está configurada.",
        "Este computador será reiniciado quando o tempo acabar.",
        "Este computador será desligado quando o tempo acabar.",
        "Sua sessão será desconectada quando o tempo acabar.",
        "O usuário pressionou uma tecla ou moveu o mouse",
        "O computador deixou de estar ocioso em {datetime}",
        "Um programa mantém a tela ligada; o tempo ocioso está pausado",
        "Um programa de HoldOffPrograms está em execução; o tempo ocioso está pausado",
        "O Windows não bloqueou o computador.",
        "O Windows não encerrou sua sessão.",
        "O Windows não reiniciou este computador.",
        "O Windows não desligou este computador.",
        "O Windows não desconectou sua sessão.",
        "Nova tentativa a cada minuto.",
    },
    {{
        {.one = "{seconds} segundo restante em {computer}",
         .other = "{seconds} segundos restantes em {computer}"},
        {.one = "Ocioso há {seconds} segundo", .other = "Ocioso há {seconds} segundos"},
        {.one = "O computador foi considerado ocioso em {datetime} após {seconds} segundo",
         .other = "O computador foi considerado ocioso em {datetime} após {seconds} segundos"},
        {.one = "Encerramento da sessão após {seconds} segundo de ociosidade.",
         .other = "Encerramento da sessão após {seconds} segundos de ociosidade."},
    }},
};

}  // namespace dozewarden::texts
