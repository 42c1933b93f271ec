#include "WindowsServiceSystem.h"

#include "GuardStarter.h"
#include "ServiceApi.h"
#include "common/Api.h"
#include "common/Handles.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "common/EventLogWriter.h"
#include "common/SessionList.h"
#include "common/clsExitWindows.h"
#include "common/RegistryReader.h"
#include "settings/StoredSettings.h"

// After <windows.h>, which they rely on.
#include <reason.h>
#include <sddl.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {

CallFailure FailureOf(const char* call, DWORD error) {
    return CallFailure{call, error, SystemMessage(error)};
}

}  // namespace

std::string UserPolicySubkey(const std::vector<std::uint8_t>& userSid) {
    if (userSid.empty()) return {};
    // The bytes may come from anywhere: ask Windows whether they make a SID at all.
    std::vector<std::uint8_t> sid = userSid;
    if (!::IsValidSid(static_cast<PSID>(sid.data())) ||
        ::GetLengthSid(static_cast<PSID>(sid.data())) > sid.size()) {
        return {};
    }
    UniqueLocalText text;
    if (!ServiceCalls().ConvertSidToStringSidW(static_cast<PSID>(sid.data()), text.Put())) {
        (void)text.Release();
        return {};
    }
    return FromWide(text.Get()) + "\\" + std::string(kPolicySubkey);
}

std::uint32_t WindowsServiceSystem::ConsoleSessionId() {
    return ::WTSGetActiveConsoleSessionId();
}

GuardStart WindowsServiceSystem::StartGuard(std::uint32_t sessionId, const std::wstring& guardPath,
                                            const std::wstring& commandLine,
                                            const std::wstring& directory,
                                            const GuardChannel& channel) {
    return StartGuardInSession(sessionId, guardPath, commandLine, directory, channel);
}

std::uint32_t WindowsServiceSystem::GuardExitCode(HANDLE process) {
    DWORD exitCode = 0;
    if (!ServiceCalls().GetExitCodeProcess(process, &exitCode)) exitCode = ::GetLastError();
    return exitCode;
}

std::optional<CallFailure> WindowsServiceSystem::EndGuard(HANDLE process,
                                                          std::uint32_t exitCode) {
    if (ServiceCalls().TerminateProcess(process, exitCode)) return std::nullopt;
    const DWORD error = ::GetLastError();
    // A process that is ending already refuses; its end is on its way.
    if (ServiceCalls().WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return std::nullopt;
    return FailureOf("TerminateProcess", error);
}

std::optional<CallFailure> WindowsServiceSystem::DisconnectSession(std::uint32_t sessionId) {
    if (!Api().WTSDisconnectSession(WTS_CURRENT_SERVER_HANDLE, sessionId, FALSE)) {
        return FailureOf("WTSDisconnectSession", ::GetLastError());
    }
    return std::nullopt;
}

SessionList WindowsServiceSystem::ListSessions() { return win32::ListSessions(); }

SessionStateQuery WindowsServiceSystem::SessionStateOf(std::uint32_t sessionId) {
    return win32::SessionStateOf(sessionId);
}

std::string WindowsServiceSystem::SessionUserName(std::uint32_t sessionId) {
    return win32::SessionUserName(sessionId);
}

std::vector<std::uint8_t> WindowsServiceSystem::SessionUserSid(std::uint32_t sessionId) {
    return win32::SessionUserSid(sessionId);
}

std::string WindowsServiceSystem::ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                                  std::string_view valueName) {
    if (userSid.empty()) return ReadRegistryValue(HKEY_LOCAL_MACHINE, kPolicySubkey, valueName).text;
    const std::string subkey = UserPolicySubkey(userSid);
    return subkey.empty() ? std::string() : ReadRegistryValue(HKEY_USERS, subkey, valueName).text;
}

std::optional<CallFailure> WindowsServiceSystem::LogOffSession(std::uint32_t sessionId) {
    // Without waiting: the log-off notification tells when it is done.
    if (!ServiceCalls().WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, sessionId, FALSE)) {
        return FailureOf("WTSLogoffSession", ::GetLastError());
    }
    return std::nullopt;
}

std::optional<CallFailure> WindowsServiceSystem::ShutDown(bool reboot) {
    // The service's token holds the privilege but has it disabled; a failure to enable it
    // shows in the shutdown's own error.
    (void)EnableShutdownPrivilege();
    // No dialog and no grace period: nobody is logged on to see one.
    if (!ServiceCalls().InitiateSystemShutdownExW(
            nullptr, nullptr, 0, TRUE, reboot ? TRUE : FALSE,
            SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED)) {
        return FailureOf("InitiateSystemShutdownExW", ::GetLastError());
    }
    return std::nullopt;
}

void WindowsServiceSystem::WriteEntry(const std::string& text, std::int32_t type,
                                      std::int32_t eventId,
                                      const std::vector<std::uint8_t>& userSid) {
    WriteEventLogEntry(text, type, eventId, userSid);
}

}  // namespace dozewarden::win32
