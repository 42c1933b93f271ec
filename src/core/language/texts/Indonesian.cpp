#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kIndonesian = {
    "id",
    "Indonesian",
    PluralRule::kNone,
    {
        "!!! PERINGATAN !!!",
        "Komputer Anda akan dikunci saat waktu habis.",
        "Anda akan dikeluarkan dari akun saat waktu habis.",
        "Batas waktu hampir tercapai! Namun, yang diatur adalah “Jangan lakukan apa pun”.",
        "Komputer ini akan dimulai ulang saat waktu habis.",
        "Komputer ini akan dimatikan saat waktu habis.",
        "Sambungan sesi Anda akan diputuskan saat waktu habis.",
        "Pengguna menekan tombol atau menggerakkan mouse",
        "Komputer tidak lagi diam sejak {datetime}",
        "Sebuah program membuat layar tetap menyala; waktu diam dihentikan",
        "Program dari HoldOffPrograms sedang berjalan; waktu diam dihentikan",
        "Windows tidak mengunci komputer.",
        "Windows tidak mengeluarkan Anda dari akun.",
        "Windows tidak memulai ulang komputer ini.",
        "Windows tidak mematikan komputer ini.",
        "Windows tidak memutuskan sambungan sesi Anda.",
        "Dicoba lagi setiap menit.",
    },
    {{
        {.other = "Sisa {seconds} detik di {computer}"},
        {.other = "Diam selama {seconds} detik"},
        {.other = "Komputer dinyatakan diam pada {datetime} setelah {seconds} detik"},
        {.other = "Keluar setelah diam {seconds} detik."},
    }},
};

}  // namespace dozewarden::texts
