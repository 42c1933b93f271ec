#include "GuardStarter.h"

#include <cstdint>
#include <cwctype>
#include <optional>
#include <vector>

#include "GuardSecurity.h"
#include "ServiceApi.h"
#include "common/Api.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "common/UserSid.h"
#include "service/GuardIntegrity.h"
#include "common/clsExitWindows.h"

// After <windows.h>, which they rely on.
#include <sddl.h>
#include <userenv.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {

inline void DestroyEnvironment(void* environment) { ::DestroyEnvironmentBlock(environment); }
using UniqueEnvironment = UniqueHandle<void*, DestroyEnvironment>;

inline void FreeServiceEnvironment(wchar_t* strings) { ::FreeEnvironmentStringsW(strings); }
using UniqueEnvironmentStrings = UniqueHandle<wchar_t*, FreeServiceEnvironment>;

inline void DeleteAttributes(LPPROC_THREAD_ATTRIBUTE_LIST list) {
    ::DeleteProcThreadAttributeList(list);
}
using UniqueAttributes = UniqueHandle<LPPROC_THREAD_ATTRIBUTE_LIST, DeleteAttributes>;

// Only the system (the service) may open it: a protected list with that one entry.
constexpr const wchar_t* kReportSecurity = L"D:P(A;;GA;;;SY)";

GuardStart Failed(const char* step, DWORD error) {
    GuardStart start;
    start.outcome = StartOutcome::kFailed;
    start.failedStep = step;
    start.error = error;
    return start;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) {
    UniqueToken token;
    if (!ServiceCalls().WTSQueryUserToken(sessionId, token.Put())) {
        (void)token.Release();
        return {};
    }
    return TokenUserSid(token.Get());
}

namespace {

// The integrity level of a token (the last part of its label SID); empty, with the
// error, when it cannot be read.
std::optional<std::uint32_t> TokenIntegrity(HANDLE token, DWORD& error) {
    DWORD size = 0;
    Api().GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size < sizeof(TOKEN_MANDATORY_LABEL)) {
        error = ::GetLastError();
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(size);
    if (!Api().GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
        error = ::GetLastError();
        return std::nullopt;
    }
    const PSID label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    if (!label || !::IsValidSid(label) || *::GetSidSubAuthorityCount(label) == 0) {
        error = ERROR_INVALID_SID;
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(
        *::GetSidSubAuthority(label, static_cast<DWORD>(*::GetSidSubAuthorityCount(label) - 1)));
}

// Gives the token the level GuardIntegrityFor chooses for its own; the step and error
// when it cannot, and the token keeps its level.
void RaiseIntegrity(HANDLE token, GuardTokenResult& result) {
    DWORD error = 0;
    const std::optional<std::uint32_t> userLevel = TokenIntegrity(token, error);
    if (!userLevel) {
        result.integrityStep = "GetTokenInformation";
        result.integrityError = error;
        return;
    }
    const std::optional<std::uint32_t> level = GuardIntegrityFor(userLevel);
    if (!level) return;
    // S-1-16-level, built in place: one sub-authority.
    alignas(SID) BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
    if (!::InitializeSid(sid, &mandatory, 1)) {
        result.integrityStep = "InitializeSid";
        result.integrityError = ::GetLastError();
        return;
    }
    *::GetSidSubAuthority(sid, 0) = *level;
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = sid;
    // Raising a label needs the service's SeTcbPrivilege.
    if (!Api().SetTokenInformation(token, TokenIntegrityLevel, &label,
                                   static_cast<DWORD>(sizeof(label) + ::GetLengthSid(sid)))) {
        result.integrityStep = "SetTokenInformation";
        result.integrityError = ::GetLastError();
    }
}

}  // namespace

GuardTokenResult MakeGuardToken(HANDLE userToken, const GuardSecurity& security) {
    GuardTokenResult result;
    SECURITY_ATTRIBUTES tokenSecurity{sizeof(tokenSecurity), security.token.Get(), FALSE};
    UniqueToken token;
    if (!ServiceCalls().DuplicateTokenEx(userToken, MAXIMUM_ALLOWED, &tokenSecurity,
                                         SecurityIdentification, TokenPrimary, token.Put())) {
        (void)token.Release();
        result.failedStep = "DuplicateTokenEx";
        result.error = ::GetLastError();
        return result;
    }
    TOKEN_DEFAULT_DACL defaultDacl{security.defaultDacl};
    if (!Api().SetTokenInformation(token.Get(), TokenDefaultDacl, &defaultDacl,
                                   sizeof(defaultDacl))) {
        result.failedStep = "SetTokenInformation";
        result.error = ::GetLastError();
        return result;
    }
    // The guard cannot turn the privilege on itself: its token's permissions do not let it.
    // A token that does not hold it (AdjustTokenPrivileges then says ERROR_NOT_ALL_ASSIGNED)
    // starts a guard all the same, whose reboot or shutdown Windows refuses with its 1030;
    // so does the improbable refusal of a token that the service made with every right.
    (void)EnableShutdownPrivilegeIn(token.Get());
    // Above the user's programs where Windows allows it; otherwise at the user's level.
    RaiseIntegrity(token.Get(), result);
    result.token = std::move(token);
    return result;
}

std::wstring EnvironmentWith(const wchar_t* block, const std::wstring& name,
                             const std::wstring& value) {
    std::wstring result;
    for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0';) {
        const std::wstring text(entry);
        entry += text.size() + 1;
        // Names of hidden drive variables ("=C:=C:\") begin with '='.
        const std::size_t equals = text.find(L'=', 1);
        if (equals != std::wstring::npos && SameName(text.substr(0, equals), name)) continue;
        result += text;
        result += L'\0';
    }
    result += name + L"=" + value;
    result += L'\0';
    result += L'\0';
    return result;
}

GuardStart StartGuardInSession(std::uint32_t sessionId, const std::wstring& guardPath,
                               const std::wstring& commandLine, const std::wstring& directory,
                               GuardChannel channel) {
    UniqueToken userToken;
    if (!ServiceCalls().WTSQueryUserToken(sessionId, userToken.Put())) {
        const DWORD error = ::GetLastError();
        (void)userToken.Release();
        // No user is logged on to the session (or it is gone), or the token is not to be
        // had just now: the keeper tells which from the session's state.
        if (error == ERROR_NO_TOKEN || error == ERROR_FILE_NOT_FOUND ||
            error == ERROR_CTX_WINSTATION_NOT_FOUND) {
            GuardStart start;
            start.outcome = StartOutcome::kNoUser;
            start.failedStep = "WTSQueryUserToken";
            start.error = error;
            return start;
        }
        return Failed("WTSQueryUserToken", error);
    }
    // A token of the guard's own, whose default permissions become those of every thread
    // the guard makes later, and which the user may not change.
    const std::vector<std::uint8_t> userSid = TokenUserSid(userToken.Get());
    if (userSid.empty()) {
        // Said with the error of the query rather than as a missing token.
        const DWORD error = ::GetLastError();
        return Failed("GetTokenInformation", error != ERROR_SUCCESS ? error : ERROR_INVALID_SID);
    }
    GuardSecurityResult security = MakeGuardSecurity(userSid);
    if (!security.security) return Failed(security.failedStep, security.error);
    GuardTokenResult guardToken = MakeGuardToken(userToken.Get(), *security.security);
    if (!guardToken.token) return Failed(guardToken.failedStep, guardToken.error);
    const char* const integrityStep = guardToken.integrityStep;
    const DWORD integrityError = guardToken.integrityError;
    const UniqueToken token = std::move(guardToken.token);

    // The sign of life: an event without a name, inherited by the guard alone.
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    UniqueKernelHandle lifeEvent(ServiceCalls().CreateEventW(&inheritable, FALSE, FALSE, nullptr));
    if (!lifeEvent) return Failed("CreateEventW", ::GetLastError());
    channel.lifeEvent = reinterpret_cast<std::uintptr_t>(lifeEvent.Get());
    // The report: a section without a name whose permissions let only the system open it;
    // the guard writes it through the handle it inherits, and nobody else holds one.
    UniqueSecurityDescriptor reportPermissions;
    if (!ServiceCalls().ConvertStringSecurityDescriptorToSecurityDescriptorW(
            kReportSecurity, SDDL_REVISION_1, reportPermissions.Put(), nullptr)) {
        (void)reportPermissions.Release();
        return Failed("ConvertStringSecurityDescriptorToSecurityDescriptorW", ::GetLastError());
    }
    SECURITY_ATTRIBUTES reportSecurity{sizeof(reportSecurity), reportPermissions.Get(), TRUE};
    UniqueKernelHandle report(ServiceCalls().CreateFileMappingW(INVALID_HANDLE_VALUE,
                                                                &reportSecurity, PAGE_READWRITE,
                                                                0, sizeof(ReportBlock), nullptr));
    if (!report) return Failed("CreateFileMappingW", ::GetLastError());
    channel.report = reinterpret_cast<std::uintptr_t>(report.Get());

    // The user's own environment (profile folders, TEMP); without it, the service's. The
    // channel's variable replaces any the user set.
    UniqueEnvironment userEnvironment;
    UniqueEnvironmentStrings serviceEnvironment;
    const wchar_t* block = nullptr;
    const char* environmentStep = nullptr;
    DWORD environmentError = 0;
    if (ServiceCalls().CreateEnvironmentBlock(userEnvironment.Put(), token.Get(), FALSE)) {
        block = static_cast<const wchar_t*>(userEnvironment.Get());
    } else {
        environmentStep = "CreateEnvironmentBlock";
        environmentError = ::GetLastError();
        // Whatever the failed call left in the slot is no block to destroy.
        (void)userEnvironment.Release();
        serviceEnvironment = UniqueEnvironmentStrings(::GetEnvironmentStringsW());
        block = serviceEnvironment.Get();
    }
    std::wstring environment =
        EnvironmentWith(block, ToWide(kGuardChannelVariable), ToWide(GuardChannelText(channel)));

    // Only the life event and the report are inherited, whatever other handle of the
    // service may be inheritable at that moment.
    SIZE_T attributesSize = 0;
    ServiceCalls().InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::vector<std::uint8_t> attributesMemory(attributesSize);
    UniqueAttributes attributes;
    auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesMemory.data());
    HANDLE inherited[] = {lifeEvent.Get(), report.Get()};
    if (attributesSize == 0 ||
        !ServiceCalls().InitializeProcThreadAttributeList(list, 1, 0, &attributesSize)) {
        return Failed("InitializeProcThreadAttributeList", ::GetLastError());
    }
    attributes = UniqueAttributes(list);
    if (!ServiceCalls().UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  inherited, sizeof(inherited), nullptr,
                                                  nullptr)) {
        return Failed("UpdateProcThreadAttribute", ::GetLastError());
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    wchar_t desktop[] = L"winsta0\\default";
    startup.StartupInfo.lpDesktop = desktop;
    startup.lpAttributeList = list;
    SECURITY_ATTRIBUTES processSecurity{sizeof(processSecurity), security.security->process.Get(),
                                        FALSE};
    SECURITY_ATTRIBUTES threadSecurity{sizeof(threadSecurity), security.security->thread.Get(),
                                       FALSE};
    std::wstring mutableLine = commandLine;  // CreateProcessAsUserW may write to it
    PROCESS_INFORMATION process{};
    const BOOL created = ServiceCalls().CreateProcessAsUserW(
        token.Get(), guardPath.c_str(), mutableLine.data(), &processSecurity, &threadSecurity, TRUE,
        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT, environment.data(),
        directory.c_str(), &startup.StartupInfo, &process);
    const DWORD createError = ::GetLastError();
    // No later guard inherits this one's event or report.
    ::SetHandleInformation(lifeEvent.Get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(report.Get(), HANDLE_FLAG_INHERIT, 0);
    if (!created) return Failed("CreateProcessAsUserW", createError);
    const UniqueKernelHandle thread(process.hThread);
    GuardStart start;
    start.outcome = StartOutcome::kStarted;
    start.process = UniqueKernelHandle(process.hProcess);
    start.lifeEvent = std::move(lifeEvent);
    start.report = std::move(report);
    start.processId = process.dwProcessId;
    start.integrityStep = integrityStep;
    start.integrityError = integrityError;
    start.environmentStep = environmentStep;
    start.environmentError = environmentError;
    return start;
}

}  // namespace dozewarden::win32
