#include "common/UserSid.h"

#include "common/Api.h"
#include "common/Handles.h"

namespace dozewarden::win32 {

std::vector<std::uint8_t> TokenUserSid(HANDLE token) {
    DWORD size = 0;
    // The first call only asks for the size (and fails with ERROR_INSUFFICIENT_BUFFER).
    Api().GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return {};
    // TOKEN_USER points into the same buffer; keep it aligned for the structure.
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    if (!Api().GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    if (user->User.Sid == nullptr || !::IsValidSid(user->User.Sid)) return {};
    const DWORD length = ::GetLengthSid(user->User.Sid);
    const auto* bytes = static_cast<const std::uint8_t*>(user->User.Sid);
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

const std::vector<std::uint8_t>& ProcessUserSid() {
    static const std::vector<std::uint8_t> sid = [] {
        UniqueToken token;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) {
            return std::vector<std::uint8_t>();
        }
        return TokenUserSid(token.Get());
    }();
    return sid;
}

}  // namespace dozewarden::win32
