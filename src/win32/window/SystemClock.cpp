#include "window/SystemClock.h"

#include <array>

#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

std::uint64_t SystemClock::NowMilliseconds() { return ::GetTickCount64(); }

std::string SystemClock::DateTimeText() {
    std::array<wchar_t, 128> date{};
    std::array<wchar_t, 128> time{};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date.data(),
                     static_cast<int>(date.size()));
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time.data(),
                     static_cast<int>(time.size()));
    return FromWide(date.data()) + " " + FromWide(time.data());
}

}  // namespace dozewarden::win32
