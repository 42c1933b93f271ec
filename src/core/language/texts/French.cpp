#include "language/texts/Languages.h"

namespace dozewarden::texts {

// A no-break space (U+00A0) stands before ! : ; and inside « », so that a line never
// begins with one. 0 and 1 take the singular.
constinit const WindowLanguage kFrench = {
    "fr",
    "French",
    PluralRule::kZeroOrOne,
    {
        "!!! ATTENTION !!!",
        "Votre poste de travail sera verrouillé à la fin du compte à rebours.",
        "Votre session sera fermée à la fin du compte à rebours.",
        "Délai bientôt écoulé\u00a0! L’action «\u00a0Ne rien faire\u00a0» est toutefois "
        "configurée.",
        "Ce poste de travail redémarrera à la fin du compte à rebours.",
        "Ce poste de travail s’éteindra à la fin du compte à rebours.",
        "Votre session sera déconnectée à la fin du compte à rebours.",
        "L’utilisateur a appuyé sur une touche ou déplacé la souris",
        "L’ordinateur n’est plus inactif depuis le {datetime}",
        "Un programme maintient l’écran allumé\u00a0; le temps d’inactivité est suspendu",
        "Un programme de HoldOffPrograms est en cours\u00a0; le temps d’inactivité est suspendu",
        "Windows n’a pas verrouillé le poste de travail.",
        "Windows n’a pas fermé votre session.",
        "Windows n’a pas redémarré ce poste de travail.",
        "Windows n’a pas arrêté ce poste de travail.",
        "Windows n’a pas déconnecté votre session.",
        "Nouvel essai toutes les minutes.",
    },
    {{
        {.one = "Encore {seconds} seconde sur {computer}",
         .other = "Encore {seconds} secondes sur {computer}"},
        {.one = "Inactif depuis {seconds} seconde", .other = "Inactif depuis {seconds} secondes"},
        {.one = "L’ordinateur a été déclaré inactif le {datetime} après {seconds} seconde",
         .other = "L’ordinateur a été déclaré inactif le {datetime} après {seconds} secondes"},
        {.one = "Fermeture de session après {seconds} seconde d’inactivité.",
         .other = "Fermeture de session après {seconds} secondes d’inactivité."},
    }},
};

}  // namespace dozewarden::texts
