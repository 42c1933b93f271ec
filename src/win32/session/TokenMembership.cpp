#include "session/TokenMembership.h"

#include <vector>

#include "common/Api.h"
#include "common/SystemMessage.h"
#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"

// After <windows.h>, which it relies on.
#include <sddl.h>

namespace dozewarden::win32 {

namespace {

inline void FreeLocal(PSID sid) { ::LocalFree(sid); }
using UniqueLocalSid = UniqueHandle<PSID, FreeLocal>;

GroupCheck Failed(const char* call, DWORD error) {
    return {GroupCheck::Answer::kFailed, CallFailure{call, error, SystemMessage(error)}};
}

// "S-" followed by anything is meant as a SID; no account name starts that way.
bool LooksLikeSid(const std::string& group) {
    return group.size() > 2 && (group[0] == 'S' || group[0] == 's') && group[1] == '-';
}

}  // namespace

GroupCheck TokenMembership::Check(const std::string& group) {
    const std::wstring wide = ToWide(group);
    UniqueLocalSid stringSid;
    std::vector<BYTE> lookedUp;
    PSID sid = nullptr;
    if (LooksLikeSid(group)) {
        if (!::ConvertStringSidToSidW(wide.c_str(), stringSid.Put())) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_INVALID_SID) return {GroupCheck::Answer::kUnknown, {}};
            return Failed("ConvertStringSidToSidW", error);
        }
        sid = stringSid.Get();
    } else {
        // Asked twice: first for the sizes, then with buffers of those sizes.
        DWORD sidSize = 0;
        DWORD domainSize = 0;
        SID_NAME_USE use{};
        ::LookupAccountNameW(nullptr, wide.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
        DWORD error = ::GetLastError();
        if (error == ERROR_INSUFFICIENT_BUFFER && sidSize > 0) {
            lookedUp.resize(sidSize);
            std::vector<wchar_t> domain(domainSize + 1);
            if (::LookupAccountNameW(nullptr, wide.c_str(), lookedUp.data(), &sidSize,
                                     domain.data(), &domainSize, &use)) {
                sid = lookedUp.data();
            } else {
                error = ::GetLastError();
            }
        }
        if (!sid) {
            if (error == ERROR_NONE_MAPPED) return {GroupCheck::Answer::kUnknown, {}};
            return Failed("LookupAccountNameW", error);
        }
    }
    // No token: the calling thread's, which here is the process's own (the user's).
    BOOL member = FALSE;
    if (!Api().CheckTokenMembership(nullptr, sid, &member)) {
        return Failed("CheckTokenMembership", ::GetLastError());
    }
    return {member ? GroupCheck::Answer::kMember : GroupCheck::Answer::kNotMember, {}};
}

}  // namespace dozewarden::win32
