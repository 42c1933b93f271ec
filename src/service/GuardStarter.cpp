#include "GuardStarter.h"

#include "common/WindowsApi.h"
#include "eventlog/UserSid.h"

// After <windows.h>, which they rely on.
#include <userenv.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {

inline void DestroyEnvironment(void* environment) { ::DestroyEnvironmentBlock(environment); }
using UniqueEnvironment = UniqueHandle<void*, DestroyEnvironment>;

GuardStart Failed(const char* step, DWORD error) {
    GuardStart start;
    start.outcome = StartOutcome::kFailed;
    start.failedStep = step;
    start.error = error;
    return start;
}

}  // namespace

std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) {
    UniqueToken token;
    if (!::WTSQueryUserToken(sessionId, token.Put())) return {};
    return TokenUserSid(token.Get());
}

GuardStart StartGuardInSession(std::uint32_t sessionId, const std::wstring& guardPath,
                               const std::wstring& commandLine, const std::wstring& directory) {
    UniqueToken token;
    if (!::WTSQueryUserToken(sessionId, token.Put())) {
        const DWORD error = ::GetLastError();
        // No user is logged on to the session (or it is gone): nothing to guard there.
        if (error == ERROR_NO_TOKEN || error == ERROR_FILE_NOT_FOUND ||
            error == ERROR_CTX_WINSTATION_NOT_FOUND) {
            GuardStart start;
            start.outcome = StartOutcome::kNoUser;
            start.error = error;
            return start;
        }
        return Failed("WTSQueryUserToken", error);
    }
    // The user's own environment (profile folders, TEMP); without it the guard would
    // inherit the service's. Going on without one is better than no guard.
    UniqueEnvironment environment;
    if (!::CreateEnvironmentBlock(environment.Put(), token.Get(), FALSE)) {
        environment.Reset();
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    wchar_t desktop[] = L"winsta0\\default";
    startup.lpDesktop = desktop;
    std::wstring mutableLine = commandLine;  // CreateProcessAsUserW may write to it
    PROCESS_INFORMATION process{};
    if (!::CreateProcessAsUserW(token.Get(), guardPath.c_str(), mutableLine.data(), nullptr,
                                nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, environment.Get(),
                                directory.c_str(), &startup, &process)) {
        return Failed("CreateProcessAsUserW", ::GetLastError());
    }
    const UniqueKernelHandle thread(process.hThread);
    GuardStart start;
    start.outcome = StartOutcome::kStarted;
    start.process = UniqueKernelHandle(process.hProcess);
    start.processId = process.dwProcessId;
    return start;
}

}  // namespace dozewarden::win32
