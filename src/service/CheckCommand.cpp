#include "CheckCommand.h"

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>
#include <vector>

#include "ServiceApi.h"
#include "ServiceConfig.h"
#include "common/Api.h"
#include "common/Handles.h"
#include "common/ModulePath.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "entries/GuardTexts.h"
#include "common/EventLogWriter.h"
#include "service/ServiceTexts.h"
#include "StatusPipe.h"
#include "service/GuardChannel.h"
#include "service/SessionStatus.h"
#include "common/SessionList.h"
#include "settings/StoredSettings.h"

#include <aclapi.h>
#include <sddl.h>
#include <softpub.h>
#include <tlhelp32.h>
#include <wintrust.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {

inline void FreeLocal(void* memory) { ::LocalFree(memory); }
using UniqueLocalMemory = UniqueHandle<void*, FreeLocal>;
inline void ReleaseLibrary(HMODULE library) { ::FreeLibrary(library); }
using UniqueModule = UniqueHandle<HMODULE, ReleaseLibrary>;
inline void ReleaseSid(PSID sid) { ::FreeSid(sid); }
using UniqueAllocatedSid = UniqueHandle<PSID, ReleaseSid>;

// Ends the impersonation a check began, on every path.
class Impersonation {
public:
    explicit Impersonation(HANDLE token) : active_(::ImpersonateLoggedOnUser(token) != FALSE) {}
    ~Impersonation() {
        if (active_) ::RevertToSelf();
    }
    Impersonation(const Impersonation&) = delete;
    Impersonation& operator=(const Impersonation&) = delete;
    bool Active() const { return active_; }

private:
    bool active_;
};

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// An administrator's full token (an elevated console, or SYSTEM): Administrators is an
// enabled group of it, where a filtered token holds it for denying only.
bool Elevated() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    UniqueAllocatedSid administrators;
    if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    administrators.Put())) {
        return false;
    }
    BOOL member = FALSE;
    return ::CheckTokenMembership(nullptr, administrators.Get(), &member) && member;
}

// QueryServiceConfig2W into a buffer of the size it asks for.
Observed<std::vector<BYTE>> QueryConfig2(SC_HANDLE service, DWORD level) {
    DWORD needed = 0;
    ServiceCalls().QueryServiceConfig2W(service, level, nullptr, 0, &needed);
    const DWORD error = ::GetLastError();
    if (needed == 0) return Observed<std::vector<BYTE>>::Failed("QueryServiceConfig2W", error);
    std::vector<BYTE> buffer(needed);
    if (!ServiceCalls().QueryServiceConfig2W(service, level, buffer.data(), needed, &needed)) {
        return Observed<std::vector<BYTE>>::Failed("QueryServiceConfig2W", ::GetLastError());
    }
    return Observed<std::vector<BYTE>>::Of(std::move(buffer));
}

template <typename T, typename From>
Observed<T> FailedAs(const Observed<From>& from) {
    return Observed<T>::Failed(from.failedCall, from.error);
}

void CheckService(const CheckPlace& place, FieldReport& report) {
    const auto unopened = [&](const char* call) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
            report.Add({"service: installed", Verdict::kFail, "no service named \"Dozewarden\""});
        } else {
            report.Add(JudgeStartType(place, Observed<std::uint32_t>::Failed(call, error)));
        }
    };
    const UniqueServiceHandle manager(
        ServiceCalls().OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return unopened("OpenSCManagerW");
    const UniqueServiceHandle service(ServiceCalls().OpenServiceW(
        manager.Get(), ToWide(kServiceName).c_str(), SERVICE_QUERY_CONFIG));
    if (!service) return unopened("OpenServiceW");

    DWORD needed = 0;
    ServiceCalls().QueryServiceConfigW(service.Get(), nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed == 0 ? 1 : needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (needed != 0 && ServiceCalls().QueryServiceConfigW(service.Get(), config, needed, &needed)) {
        report.Add(JudgeStartType(place, Observed<std::uint32_t>::Of(config->dwStartType)));
        report.Add(JudgeImagePath(
            place, Observed<std::string>::Of(FromWide(config->lpBinaryPathName
                                                          ? config->lpBinaryPathName
                                                          : L""))));
    } else {
        const auto failed = Observed<std::uint32_t>::Failed("QueryServiceConfigW", ::GetLastError());
        report.Add(JudgeStartType(place, failed));
        report.Add(JudgeImagePath(place, FailedAs<std::string>(failed)));
    }

    std::vector<std::string> expected;
    for (const wchar_t* name = kRequiredPrivileges; *name != L'\0'; name += wcslen(name) + 1) {
        expected.push_back(FromWide(name));
    }
    const auto privileges = QueryConfig2(service.Get(), SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO);
    if (privileges.value) {
        const auto* info =
            reinterpret_cast<const SERVICE_REQUIRED_PRIVILEGES_INFOW*>(privileges.value->data());
        std::vector<std::string> listed;
        for (const wchar_t* name = info->pmszRequiredPrivileges; name && *name != L'\0';
             name += wcslen(name) + 1) {
            listed.push_back(FromWide(name));
        }
        report.Add(JudgePrivileges(place, Observed<std::vector<std::string>>::Of(listed), expected));
    } else {
        report.Add(JudgePrivileges(place, FailedAs<std::vector<std::string>>(privileges), expected));
    }

    const auto sid = QueryConfig2(service.Get(), SERVICE_CONFIG_SERVICE_SID_INFO);
    report.Add(JudgeSidType(
        place, sid.value ? Observed<std::uint32_t>::Of(
                               reinterpret_cast<const SERVICE_SID_INFO*>(sid.value->data())
                                   ->dwServiceSidType)
                         : FailedAs<std::uint32_t>(sid)));

    const auto failure = QueryConfig2(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS);
    Observed<std::vector<RecoveryAction>> actions = FailedAs<std::vector<RecoveryAction>>(failure);
    if (failure.value) {
        const auto* info =
            reinterpret_cast<const SERVICE_FAILURE_ACTIONSW*>(failure.value->data());
        std::vector<RecoveryAction> list;
        for (DWORD i = 0; i < info->cActions && info->lpsaActions; ++i) {
            list.push_back({static_cast<std::uint32_t>(info->lpsaActions[i].Type),
                            info->lpsaActions[i].Delay});
        }
        actions = Observed<std::vector<RecoveryAction>>::Of(std::move(list));
    }
    const auto flag = QueryConfig2(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG);
    report.Add(JudgeRecovery(
        place, actions,
        flag.value ? Observed<bool>::Of(reinterpret_cast<const SERVICE_FAILURE_ACTIONS_FLAG*>(
                                            flag.value->data())
                                            ->fFailureActionsOnNonCrashFailures != FALSE)
                   : FailedAs<bool>(flag)));
}

InstalledFile::Signature SignatureOf(const std::wstring& path, std::string& text) {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    text = code;
    if (result == ERROR_SUCCESS) {
        text = "trusted";
        return InstalledFile::Signature::kTrusted;
    }
    if (static_cast<unsigned long>(result) == static_cast<unsigned long>(TRUST_E_NOSIGNATURE) ||
        static_cast<unsigned long>(result) == static_cast<unsigned long>(TRUST_E_SUBJECT_FORM_UNKNOWN) ||
        static_cast<unsigned long>(result) == static_cast<unsigned long>(TRUST_E_PROVIDER_UNKNOWN)) {
        return InstalledFile::Signature::kUnsigned;
    }
    return InstalledFile::Signature::kBroken;
}

void CheckFiles(const CheckPlace& place, const std::wstring& folder, const std::string& version,
                FieldReport& report) {
    for (const std::string_view name : {kGuardFileName, std::string_view("dozewarden-service.exe")}) {
        const std::wstring path = folder + L"\\" + ToWide(name);
        InstalledFile file;
        file.name = std::string(name);
        file.present = ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (file.present) {
            file.version = FileVersion(path);
            file.signature = SignatureOf(path, file.signatureText);
        }
        report.Add(JudgeFile(place, file, version));
    }
}

// The DACL's grants of a right to change the folder's contents or its permissions.
Observed<std::vector<FolderWriter>> FolderWriters(const std::wstring& folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error =
        ServiceCalls().GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                             nullptr, &descriptor);
    const UniqueLocalMemory owned(descriptor);
    if (error != ERROR_SUCCESS) {
        return Observed<std::vector<FolderWriter>>::Failed("GetNamedSecurityInfoW", error);
    }
    std::vector<FolderWriter> writers;
    if (dacl == nullptr) {
        writers.push_back({"Everyone (the folder has no permissions list)", false});
        return Observed<std::vector<FolderWriter>>::Of(writers);
    }
    constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                     FILE_DELETE_CHILD | FILE_WRITE_ATTRIBUTES | DELETE |
                                     WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    // SYSTEM, Administrators, TrustedInstaller, CREATOR OWNER (a right for the creator of a
    // sub-folder, who must already be able to create it) and OWNER RIGHTS.
    const std::vector<std::wstring> administrative = {
        L"S-1-5-18", L"S-1-5-32-544",
        L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", L"S-1-3-0",
        L"S-1-3-4"};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & kWriting) == 0) continue;
        auto* sid = const_cast<DWORD*>(&allowed->SidStart);
        UniqueLocalText sidText;
        std::wstring sidString;
        if (::ConvertSidToStringSidW(sid, sidText.Put())) sidString = sidText.Get();
        wchar_t name[256];
        wchar_t domain[256];
        DWORD nameSize = 256;
        DWORD domainSize = 256;
        SID_NAME_USE use{};
        std::string trustee = FromWide(sidString);
        if (::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
            trustee = QualifiedUserName(FromWide(domain), FromWide(name));
        }
        bool isAdministrative = false;
        for (const auto& known : administrative) isAdministrative |= known == sidString;
        writers.push_back({trustee, isAdministrative});
    }
    return Observed<std::vector<FolderWriter>>::Of(writers);
}

std::wstring ExpandedText(const std::wstring& text) {
    const DWORD size = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0) return text;
    std::wstring expanded(size, L'\0');
    if (::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size) == 0) return text;
    expanded.resize(size - 1);
    return expanded;
}

// Whether the message file has a text for the id, whatever severity bits it was given.
bool Resolves(HMODULE module, std::int32_t id) {
    for (const DWORD severity : {0x00000000UL, 0x40000000UL, 0x80000000UL, 0xC0000000UL}) {
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                FORMAT_MESSAGE_IGNORE_INSERTS,
            module, severity | static_cast<DWORD>(id), 0, reinterpret_cast<wchar_t*>(&text), 0,
            nullptr);
        const UniqueLocalText owned(text);
        if (length > 0) return true;
    }
    return false;
}

Observed<EventSourceFacts> EventSource() {
    const std::wstring key =
        L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + ToWide(kServiceName);
    DWORD size = 0;
    LSTATUS status = ServiceCalls().RegGetValueW(
        HKEY_LOCAL_MACHINE, key.c_str(), L"EventMessageFile",
        RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return Observed<EventSourceFacts>::Of({});
    if (status != ERROR_SUCCESS) return Observed<EventSourceFacts>::Failed("RegGetValueW", static_cast<std::uint32_t>(status));
    std::wstring file(size / sizeof(wchar_t) + 1, L'\0');
    status = ServiceCalls().RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EventMessageFile",
                                         RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                         nullptr, file.data(), &size);
    if (status != ERROR_SUCCESS) return Observed<EventSourceFacts>::Failed("RegGetValueW", static_cast<std::uint32_t>(status));
    file.resize(wcslen(file.c_str()));
    EventSourceFacts facts{FromWide(file), {}};
    const UniqueModule module(ServiceCalls().LoadLibraryExW(
        ExpandedText(file).c_str(), nullptr,
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) return Observed<EventSourceFacts>::Failed("LoadLibraryExW", ::GetLastError());
    for (const std::int32_t id : kEventIds) {
        if (!Resolves(module.Get(), id)) facts.unresolved.push_back(id);
    }
    return Observed<EventSourceFacts>::Of(std::move(facts));
}

std::vector<std::string> MissingTemplateFiles(const std::wstring& folder) {
    std::vector<std::string> missing;
    for (const wchar_t* file : {L"PolicyDefinitions\\dozewarden.admx",
                                L"PolicyDefinitions\\en-US\\dozewarden.adml"}) {
        if (::GetFileAttributesW((folder + L"\\" + file).c_str()) == INVALID_FILE_ATTRIBUTES) {
            missing.push_back(FromWide(file));
        }
    }
    return missing;
}

// The values of the computer policy and of the service's parameters, with where each is;
// a key that is there but cannot be read (or not to its end) is said, and the line is then
// one the check could not make whole.
CheckLine PolicyInEffect() {
    std::vector<std::string> values;
    std::vector<std::string> unread;
    const auto list = [&values, &unread](HKEY root, const std::string& subkey,
                                         const std::string& where) {
        UniqueKey key;
        const LSTATUS opened =
            Api().RegOpenKeyExW(root, ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE, key.Put());
        if (opened == ERROR_FILE_NOT_FOUND) return;
        if (opened != ERROR_SUCCESS) {
            (void)key.Release();
            unread.push_back(where + " (RegOpenKeyExW failed with error " +
                             std::to_string(opened) + ")");
            return;
        }
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD nameLength = 256;
            DWORD type = 0;
            BYTE data[2048];
            DWORD dataSize = sizeof(data);
            const LSTATUS status = ServiceCalls().RegEnumValueW(
                key.Get(), index, name, &nameLength, nullptr, &type, data, &dataSize);
            if (status == ERROR_MORE_DATA) {
                values.push_back(FromWide(name) + " (too long to show, " + where + ")");
                continue;
            }
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) {
                unread.push_back(where + " (RegEnumValueW failed with error " +
                                 std::to_string(status) + ")");
                break;
            }
            std::string shown;
            if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
                DWORD number = 0;
                std::memcpy(&number, data, sizeof(number));
                shown = std::to_string(number);
            } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
                std::wstring text(reinterpret_cast<const wchar_t*>(data), dataSize / sizeof(wchar_t));
                text.resize(wcslen(text.c_str()));
                shown = "\"" + FromWide(text) + "\"";
            } else {
                shown = "(of type " + std::to_string(type) + ")";
            }
            values.push_back(FromWide(name) + "=" + shown + " (" + where + ")");
        }
    };
    list(HKEY_LOCAL_MACHINE, std::string(kPolicySubkey), "computer policy");
    list(HKEY_LOCAL_MACHINE, std::string(kServiceParametersSubkey), "service parameters");
    std::string seen;
    for (const auto& value : values) seen += (seen.empty() ? "" : "; ") + value;
    if (!unread.empty()) {
        std::string what;
        for (const auto& part : unread) what += (what.empty() ? "" : "; ") + part;
        return {"installation: settings in effect", Verdict::kCannotCheck,
                "cannot read all of " + what + (seen.empty() ? "" : "; read: " + seen)};
    }
    if (seen.empty()) seen = "no computer policy and no service parameters: the defaults";
    return {"installation: settings in effect", Verdict::kPass, seen};
}

// One process as the snapshot lists it.
struct ProcessSeen {
    DWORD processId = 0;
    DWORD sessionId = 0;
    std::wstring file;  // "explorer.exe"
};

// Every process of the machine with its session, from one snapshot; the snapshot's error
// when it cannot be taken.
std::vector<ProcessSeen> ListProcesses(DWORD& error) {
    std::vector<ProcessSeen> processes;
    error = ERROR_SUCCESS;
    const HANDLE raw = Api().CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (raw == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return processes;
    }
    const UniqueKernelHandle snapshot(raw);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        DWORD session = 0;
        if (::ProcessIdToSessionId(entry.th32ProcessID, &session)) {
            processes.push_back({entry.th32ProcessID, session, entry.szExeFile});
        }
    }
    return processes;
}

bool IsFile(const ProcessSeen& process, const std::wstring& file) {
    return ::lstrcmpiW(process.file.c_str(), file.c_str()) == 0;
}

// A token of the session's user: the one Windows gives a service (WTSQueryUserToken, which
// only SYSTEM may ask for), else that of the user's shell; never the guard's own, a copy
// the service made with permissions of its own.
UniqueToken UserToken(DWORD sessionId, const std::vector<ProcessSeen>& processes,
                      std::string& failure) {
    // The service's own way, where this runs as SYSTEM (a management tool's script).
    UniqueToken sessionToken;
    if (ServiceCalls().WTSQueryUserToken(sessionId, sessionToken.Put())) return sessionToken;
    DWORD lastError = ERROR_NOT_FOUND;
    for (const ProcessSeen& shell : processes) {
        if (shell.sessionId != sessionId || !IsFile(shell, L"explorer.exe")) continue;
        const UniqueKernelHandle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shell.processId));
        UniqueToken token;
        if (!process || !::OpenProcessToken(process.Get(), TOKEN_DUPLICATE | TOKEN_QUERY, token.Put())) {
            lastError = ::GetLastError();
            continue;
        }
        UniqueToken impersonation;
        if (!::DuplicateTokenEx(token.Get(), TOKEN_IMPERSONATE | TOKEN_QUERY, nullptr,
                                SecurityImpersonation, TokenImpersonation, impersonation.Put())) {
            lastError = ::GetLastError();
            continue;
        }
        return impersonation;
    }
    failure = "no shell of the user's to take the token from (error " +
              std::to_string(lastError) + ")";
    return {};
}

RequestOutcome Outcome(Request request, bool granted, DWORD error) {
    RequestOutcome outcome{request, granted, granted ? 0 : error, false};
    outcome.absent = !granted && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
    return outcome;
}

RequestOutcome AskProcess(Request request, DWORD processId, DWORD access) {
    const UniqueKernelHandle process(::OpenProcess(access, FALSE, processId));
    return Outcome(request, static_cast<bool>(process), ::GetLastError());
}

// Every thread of the guard, also those Windows started in it later, keeps the user out:
// granted when any one of them can be opened to be suspended, ended or changed.
RequestOutcome AskThreads(DWORD guardId) {
    const HANDLE raw = Api().CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (raw == INVALID_HANDLE_VALUE) return Outcome(Request::kChangeThreads, false, ::GetLastError());
    const UniqueKernelHandle snapshot(raw);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    DWORD refusal = ERROR_NOT_FOUND;
    for (BOOL more = ::Thread32First(snapshot.Get(), &entry); more;
         more = ::Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != guardId) continue;
        const UniqueKernelHandle thread(
            ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_TERMINATE | THREAD_SET_CONTEXT |
                             THREAD_SET_INFORMATION,
                         FALSE, entry.th32ThreadID));
        if (thread) return Outcome(Request::kChangeThreads, true, 0);
        refusal = ::GetLastError();
    }
    return Outcome(Request::kChangeThreads, false, refusal);
}

std::vector<RequestOutcome> AskAsUser(DWORD sessionId, DWORD guardId) {
    std::vector<RequestOutcome> outcomes;
    outcomes.push_back(AskProcess(Request::kTerminate, guardId, PROCESS_TERMINATE));
    outcomes.push_back(AskProcess(Request::kSuspend, guardId, PROCESS_SUSPEND_RESUME));
    outcomes.push_back(
        AskProcess(Request::kWriteMemory, guardId, PROCESS_VM_WRITE | PROCESS_VM_OPERATION));
    {
        const UniqueKernelHandle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, guardId));
        UniqueToken token;
        const bool granted = process && ::OpenProcessToken(process.Get(), TOKEN_ADJUST_PRIVILEGES,
                                                           token.Put());
        outcomes.push_back(Outcome(Request::kAdjustToken, granted, ::GetLastError()));
    }
    {
        // The policy key, or where it is missing the key it would be made under.
        UniqueKey key;
        LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, ToWide(kPolicySubkey).c_str(), 0,
                                         KEY_SET_VALUE, key.Put());
        if (status == ERROR_FILE_NOT_FOUND) {
            status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Policies", 0,
                                     KEY_CREATE_SUB_KEY, key.Put());
        }
        outcomes.push_back(Outcome(Request::kWritePolicy, status == ERROR_SUCCESS,
                                   static_cast<DWORD>(status)));
    }
    {
        const std::wstring name =
            L"Session\\" + std::to_wstring(sessionId) + L"\\BaseNamedObjects\\Dozewarden.Guard";
        const UniqueKernelHandle mutex(::OpenMutexW(MUTEX_MODIFY_STATE | DELETE, FALSE, name.c_str()));
        outcomes.push_back(Outcome(Request::kSignalObjects, static_cast<bool>(mutex), ::GetLastError()));
    }
    outcomes.push_back(AskThreads(guardId));
    return outcomes;
}

// Turns SeDebugPrivilege on in this process's token, which an administrator holds, so that
// the check can take a user's token from their shell.
void EnableDebugPrivilege() {
    UniqueToken token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            token.Put())) {
        return;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (::LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) {
        ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
}

// The service's view of its sessions, through the pipe of `status`.
Observed<std::vector<SessionStatus>> ServiceView() {
    const StatusAnswer answer = AskServiceForStatus(StatusPart::kView);
    if (!answer.document) {
        return Observed<std::vector<SessionStatus>>::Failed(
            answer.failure == "The Dozewarden service is not running." ? "the service is not running"
                                                                       : answer.failure,
            0);
    }
    if (auto sessions = ParseServiceViewLines(*answer.document)) {
        return Observed<std::vector<SessionStatus>>::Of(std::move(*sessions));
    }
    return Observed<std::vector<SessionStatus>>::Failed("the service's answer", 0);
}

// A guard checks at least once every longest wait (SignOfLifeSeconds, a minute unless the
// service's parameters say otherwise): a report twice that old, and some, is a silent guard.
std::int64_t LongestReportAgeSeconds() {
    DWORD seconds = 0;
    DWORD size = sizeof(seconds);
    std::int64_t wait = 60;
    if (ServiceCalls().RegGetValueW(HKEY_LOCAL_MACHINE,
                                    ToWide(kServiceParametersSubkey).c_str(), L"SignOfLifeSeconds",
                                    RRF_RT_REG_DWORD, nullptr, &seconds, &size) == ERROR_SUCCESS &&
        SignOfLifeWaitMs(seconds)) {
        wait = seconds;
    }
    return 2 * wait + 10;
}

void CheckSessions(const CheckPlace& place, FieldReport& report) {
    DWORD snapshotError = ERROR_SUCCESS;
    const std::vector<ProcessSeen> processes = ListProcesses(snapshotError);
    const SessionList list = ListSessions();
    Observed<std::vector<SessionFacts>> sessions =
        list.listed ? Observed<std::vector<SessionFacts>>::Of({})
                    : Observed<std::vector<SessionFacts>>::Failed("WTSEnumerateSessionsW", list.error);
    if (snapshotError != ERROR_SUCCESS) {
        sessions = Observed<std::vector<SessionFacts>>::Failed("CreateToolhelp32Snapshot",
                                                               snapshotError);
    }
    bool anyUser = false;
    if (sessions.value) {
        for (const auto& info : list.sessions) {
            SessionFacts facts{info.id, info.userName.empty()
                                            ? std::string()
                                            : QualifiedUserName(info.domainName, info.userName),
                               {}};
            const std::wstring guardFile = ToWide(kGuardFileName);
            for (const ProcessSeen& process : processes) {
                if (process.sessionId == info.id && IsFile(process, guardFile)) {
                    facts.guardProcessIds.push_back(process.processId);
                }
            }
            anyUser |= !facts.user.empty();
            sessions.value->push_back(std::move(facts));
        }
    }
    report.Add(JudgeGuards(place, sessions));
    report.Add(JudgeServiceView(place, ServiceView(), LongestReportAgeSeconds()));

    std::vector<UserRequests> asked;
    if (!place.underWine && place.elevated && sessions.value) {
        EnableDebugPrivilege();
        for (const auto& session : *sessions.value) {
            if (session.user.empty() || session.guardProcessIds.size() != 1) continue;
            UserRequests requests{session.id, session.user, {}, {}};
            const UniqueToken token = UserToken(session.id, processes, requests.tokenFailure);
            if (token) {
                const Impersonation as(token.Get());
                if (as.Active()) {
                    requests.outcomes = AskAsUser(session.id, session.guardProcessIds.front());
                } else {
                    requests.tokenFailure =
                        "ImpersonateLoggedOnUser failed with error " + std::to_string(::GetLastError());
                }
            }
            asked.push_back(std::move(requests));
        }
    }
    for (auto& line : JudgeUserRequests(place, asked, anyUser)) report.Add(std::move(line));
}

}  // namespace

std::string FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
}

std::string OwnFileVersion() { return FileVersion(ModulePath()); }

FieldReport CheckThisMachine(const std::wstring& installFolder) {
    const std::wstring ownPath = ModulePath();
    const std::wstring folder = installFolder.empty() ? FolderOf(ownPath) : installFolder;
    const CheckPlace place{Elevated(), UnderWine()};
    FieldReport report;
    CheckService(place, report);
    CheckFiles(place, folder, FileVersion(ownPath), report);
    report.Add(JudgeFolderWriters(place, FromWide(folder), FolderWriters(folder)));
    report.Add(JudgeEventSource(place, EventSource()));
    report.Add(JudgeTemplate(place, MissingTemplateFiles(folder)));
    report.Add(PolicyInEffect());
    CheckSessions(place, report);
    return report;
}

int RunCheckCommand(bool json) {
    const FieldReport report = CheckThisMachine();
    const std::string version = FileVersion(ModulePath());
    const std::string output = json ? report.Json(version) : report.Text();
    std::fwrite(output.data(), 1, output.size(), stdout);
    std::fflush(stdout);
    const bool failed = report.ExitCode() != 0;
    if (!WriteEventLogEntry(report.SummaryText(version),
                            failed ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE,
                            failed ? kEventCheckFailed : kEventCheckPassed)) {
        std::fputs("The summary entry could not be written to the event log.\n", stderr);
    }
    return report.ExitCode();
}

}  // namespace dozewarden::win32
