#include "GuardSecurity.h"

#include <tuple>

#include "ServiceApi.h"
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

// The descriptor of the SDDL text; none, with the call's error left as the last, when it
// cannot be made.
UniqueSecurityDescriptor FromText(const std::wstring& text) {
    UniqueSecurityDescriptor descriptor;
    if (!ServiceCalls().ConvertStringSecurityDescriptorToSecurityDescriptorW(
            text.c_str(), SDDL_REVISION_1, descriptor.Put(), nullptr)) {
        // Whatever the failed call left in the slot is nothing to free.
        (void)descriptor.Release();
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
    if (!ServiceCalls().ConvertSidToStringSidW(const_cast<std::uint8_t*>(userSid.data()),
                                               sidText.Put())) {
        (void)sidText.Release();
        return Failed("ConvertSidToStringSidW");
    }
    const std::wstring sid(sidText.Get());

    // Each in turn, so that a failure is reported with its own error.
    GuardSecurity security;
    for (const auto& [descriptor, allRights, userRights] :
         {std::tuple{&security.process, kAllGuardRights, kUserProcessRights},
          std::tuple{&security.thread, kAllGuardRights, kUserThreadRights},
          std::tuple{&security.token, kAllTokenRights, kUserTokenRights}}) {
        *descriptor = FromText(GuardSecurityText(sid, allRights, userRights));
        if (!*descriptor) return Failed("ConvertStringSecurityDescriptorToSecurityDescriptorW");
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    if (!ServiceCalls().GetSecurityDescriptorDacl(security.thread.Get(), &present,
                                                  &security.defaultDacl, &defaulted)) {
        return Failed("GetSecurityDescriptorDacl");
    }
    if (!present || security.defaultDacl == nullptr) {
        // A descriptor without a list would give the guard's threads no protection at all.
        ::SetLastError(ERROR_INVALID_ACL);
        return Failed("GetSecurityDescriptorDacl");
    }
    GuardSecurityResult result;
    result.security = std::move(security);
    return result;
}

}  // namespace dozewarden::win32
