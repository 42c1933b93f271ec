#include "SystemMessage.h"

#include <string_view>

#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

namespace {
inline void FreeLocal(wchar_t* memory) { ::LocalFree(memory); }
}  // namespace

std::string SystemMessageText(std::uint32_t errorCode) {
    UniqueHandle<wchar_t*, FreeLocal> buffer;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, errorCode, 0, reinterpret_cast<LPWSTR>(buffer.Put()), 0, nullptr);
    if (length == 0 || !buffer) return {};
    std::wstring_view text(buffer.Get(), length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.remove_suffix(1);
    }
    return FromWide(text);
}

}  // namespace dozewarden::win32
