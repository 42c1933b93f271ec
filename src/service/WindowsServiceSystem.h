#pragma once

#include "ServiceSystem.h"

namespace dozewarden::win32 {

// The service's seam implemented with the real calls: the WTS session functions, the
// guards' processes, the registry's policy keys (the user's under HKEY_USERS, loaded while
// the user is logged on), WTSLogoffSession, InitiateSystemShutdownExW and the event log.
class WindowsServiceSystem : public ServiceSystem {
public:
    std::uint32_t ConsoleSessionId() override;
    GuardStart StartGuard(std::uint32_t sessionId, const std::wstring& guardPath,
                          const std::wstring& commandLine, const std::wstring& directory,
                          const GuardChannel& channel) override;
    std::uint32_t GuardExitCode(HANDLE process) override;
    std::optional<CallFailure> EndGuard(HANDLE process, std::uint32_t exitCode) override;
    std::optional<CallFailure> DisconnectSession(std::uint32_t sessionId) override;

    SessionList ListSessions() override;
    SessionStateQuery SessionStateOf(std::uint32_t sessionId) override;
    std::string SessionUserName(std::uint32_t sessionId) override;
    std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) override;
    std::string ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                std::string_view valueName) override;
    std::optional<CallFailure> LogOffSession(std::uint32_t sessionId) override;
    std::optional<CallFailure> ShutDown(bool reboot) override;
    void WriteEntry(const std::string& text, std::int32_t type, std::int32_t eventId,
                    const std::vector<std::uint8_t>& userSid) override;
};

// The policy key of the user with this SID under HKEY_USERS ("" when the SID is no SID).
std::string UserPolicySubkey(const std::vector<std::uint8_t>& userSid);

}  // namespace dozewarden::win32
