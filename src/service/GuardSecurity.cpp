#include "GuardSecurity.h"

#include "common/Handles.h"

// After <windows.h>, which it relies on.
#include <sddl.h>

namespace dozewarden::win32 {

namespace {

std::wstring HexRights(DWORD rights) {
    wchar_t text[16];
    ::wsprintfW(text, L"0x%08lX", static_cast<unsigned long>(rights));
    return text;
}

GuardSecurityResult Failed(const char* step) {
    GuardSecurityResult result;
    result.failedStep = step;
    result.error = ::GetLastError();
    return result;
}

UniqueSecurityDescriptor FromText(const std::wstring& text) {
    UniqueSecurityDescriptor descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                descriptor.Put(), nullptr)) {
        descriptor.Reset();
    }
    return descriptor;
}

}  // namespace

std::wstring GuardSecurityText(const std::wstring& userSid, DWORD allRights, DWORD userRights) {
    // P: inherits nothing. SY: the system, BA: administrators (elevated), S-1-3-4: the
    // owner (OWNER RIGHTS), then the user.
    const std::wstring all = HexRights(allRights);
    const std::wstring user = HexRights(userRights);
    return L"D:P(A;;" + all + L";;;SY)(A;;" + all + L";;;BA)(A;;" + user + L";;;S-1-3-4)(A;;" +
           user + L";;;" + userSid + L")";
}

GuardSecurityResult MakeGuardSecurity(const std::vector<std::uint8_t>& userSid) {
    if (userSid.empty()) {
        ::SetLastError(ERROR_NO_TOKEN);
        return Failed("GetTokenInformation");
    }
    UniqueLocalText sidText;
    // const_cast: the call only reads the SID.
    if (!::ConvertSidToStringSidW(const_cast<std::uint8_t*>(userSid.data()), sidText.Put())) {
        return Failed("ConvertSidToStringSidW");
    }
    const std::wstring sid(sidText.Get());

    GuardSecurity security;
    security.process = FromText(GuardSecurityText(sid, kAllGuardRights, kUserProcessRights));
    security.thread = FromText(GuardSecurityText(sid, kAllGuardRights, kUserThreadRights));
    security.token = FromText(GuardSecurityText(sid, kAllTokenRights, kUserTokenRights));
    if (!security.process || !security.thread || !security.token) {
        return Failed("ConvertStringSecurityDescriptorToSecurityDescriptorW");
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorDacl(security.thread.Get(), &present, &security.defaultDacl,
                                     &defaulted) ||
        !present || security.defaultDacl == nullptr) {
        return Failed("GetSecurityDescriptorDacl");
    }
    GuardSecurityResult result;
    result.security = std::move(security);
    return result;
}

}  // namespace dozewarden::win32
