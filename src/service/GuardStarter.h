#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "service/GuardKeeper.h"

namespace dozewarden::win32 {

// The outcome of one start of a guard in a user's session.
struct GuardStart {
    StartOutcome outcome = StartOutcome::kFailed;
    UniqueKernelHandle process;         // the guard's process handle when started
    std::uint32_t processId = 0;
    const char* failedStep = "";  // the call that failed
    std::uint32_t error = 0;      // its error code
};

// Starts commandLine (the guard's quoted path and options) as the session's user, on the
// user's interactive desktop (winsta0\default), with the user's environment. Needs the
// service's LocalSystem rights for WTSQueryUserToken.
// The SID of the session's logged-on user (as bytes), for the entries about the session;
// empty when nobody is logged on or the token cannot be had.
std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId);

GuardStart StartGuardInSession(std::uint32_t sessionId, const std::wstring& guardPath,
                               const std::wstring& commandLine, const std::wstring& directory);

}  // namespace dozewarden::win32
