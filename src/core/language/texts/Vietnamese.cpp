#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kVietnamese = {
    "vi",
    "Vietnamese",
    PluralRule::kNone,
    {
        "!!! CẢNH BÁO !!!",
        "Máy tính của bạn sẽ bị khóa khi hết giờ.",
        "Bạn sẽ bị đăng xuất khi hết giờ.",
        "Sắp hết thời gian chờ! Tuy nhiên, đã đặt “Không làm gì”.",
        "Máy tính này sẽ khởi động lại khi hết giờ.",
        "Máy tính này sẽ tắt khi hết giờ.",
        "Phiên của bạn sẽ bị ngắt kết nối khi hết giờ.",
        "Người dùng đã nhấn phím hoặc di chuyển chuột",
        "Máy tính không còn ở trạng thái không hoạt động từ {datetime}",
        "Một chương trình đang giữ màn hình bật; thời gian không hoạt động tạm dừng",
        "Một chương trình trong HoldOffPrograms đang chạy; thời gian không hoạt động tạm dừng",
        "Windows đã không khóa máy tính.",
        "Windows đã không đăng xuất bạn.",
        "Windows đã không khởi động lại máy tính này.",
        "Windows đã không tắt máy tính này.",
        "Windows đã không ngắt kết nối phiên của bạn.",
        "Sẽ thử lại mỗi phút.",
    },
    {{
        {.other = "Còn {seconds} giây trên {computer}"},
        {.other = "Không hoạt động {seconds} giây"},
        {.other = "Máy tính được xác định là không hoạt động lúc {datetime} sau {seconds} giây"},
        {.other = "Đăng xuất sau {seconds} giây không hoạt động."},
    }},
};

}  // namespace dozewarden::texts
