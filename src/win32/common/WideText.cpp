#include "common/WideText.h"

#include "text/Text.h"

namespace dozewarden::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring ToWide(std::string_view text) {
    const std::u16string utf16 = Utf8ToUtf16(text);
    return std::wstring(utf16.begin(), utf16.end());
}

std::string FromWide(std::wstring_view text) {
    const std::u16string utf16(text.begin(), text.end());
    return Utf16ToUtf8(utf16);
}

}  // namespace dozewarden::win32
