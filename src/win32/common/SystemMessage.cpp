#include "common/SystemMessage.h"

#include <array>

#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

std::string SystemMessage(std::uint32_t error) {
    std::array<wchar_t, 512> buffer{};
    DWORD length = 0;
    // English first; 0 lets Windows pick the language, for a text it has in no English.
    for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
        length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, error, language, buffer.data(),
                                  static_cast<DWORD>(buffer.size()), nullptr);
        if (length != 0) break;
    }
    std::wstring text(buffer.data(), length);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n')) {
        text.pop_back();
    }
    return FromWide(text);
}

CallFailure FailureOf(const char* call, std::uint32_t error) {
    return CallFailure{call, error, SystemMessage(error)};
}

// The error is read before anything else can change it.
CallFailure LastFailureOf(const char* call) { return FailureOf(call, ::GetLastError()); }

}  // namespace dozewarden::win32
