#include "common/BuildText.h"

#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

std::string BuildText() {
    // With a length of 0, LoadStringW gives a pointer to the resource's text itself,
    // which is not ended by a null character.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), DOZEWARDEN_BUILD_STRING,
                                     reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || text == nullptr) return "unknown build";
    return FromWide(std::wstring(text, static_cast<std::size_t>(length)));
}

}  // namespace dozewarden::win32
