#include "language/texts/Languages.h"

namespace dozewarden::texts {

// A noun after a number stays singular: one form serves every count.
constinit const WindowLanguage kTurkish = {
    "tr",
    "Turkish",
    PluralRule::kNone,
    {
        "!!! UYARI !!!",
        "Süre dolduğunda bilgisayarınız kilitlenecek.",
        "Süre dolduğunda oturumunuz kapatılacak.",
        "Zaman aşımı yaklaşıyor! Ancak “Hiçbir şey yapma” ayarlı.",
        "Süre dolduğunda bu bilgisayar yeniden başlatılacak.",
        "Süre dolduğunda bu bilgisayar kapatılacak.",
        "Süre dolduğunda oturumunuzun bağlantısı kesilecek.",
        "Kullanıcı bir tuşa bastı veya fareyi hareket ettirdi",
        "Bilgisayar {datetime} itibarıyla artık boşta değil",
        "Bir program ekranı açık tutuyor; boşta kalma süresi işlemiyor",
        "HoldOffPrograms listesindeki bir program çalışıyor; boşta kalma süresi işlemiyor",
        "Windows bilgisayarı kilitlemedi.",
        "Windows oturumunuzu kapatmadı.",
        "Windows bu bilgisayarı yeniden başlatmadı.",
        "Windows bu bilgisayarı kapatmadı.",
        "Windows oturumunuzun bağlantısını kesmedi.",
        "Her dakika yeniden denenecek.",
    },
    {{
        {.other = "{computer} üzerinde {seconds} saniye kaldı"},
        {.other = "{seconds} saniyedir boşta"},
        {.other = "Bilgisayar {seconds} saniyenin ardından {datetime} itibarıyla boşta sayıldı"},
        {.other = "{seconds} saniye boşta kalınca oturum kapatılır."},
    }},
};

}  // namespace dozewarden::texts
