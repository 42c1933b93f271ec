#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GuardSecurity.h"
#include "common/Handles.h"
#include "service/GuardChannel.h"
#include "service/GuardKeeper.h"

namespace dozewarden::win32 {

// The outcome of one start of a guard in a user's session.
struct GuardStart {
    StartOutcome outcome = StartOutcome::kFailed;
    UniqueKernelHandle process;   // the guard's process handle when started
    UniqueKernelHandle lifeEvent; // the event the guard sets at each check
    UniqueKernelHandle report;    // the section the guard writes its report into
    std::uint32_t processId = 0;
    const char* failedStep = "";  // the call that failed
    std::uint32_t error = 0;      // its error code
    // A started guard that could not be raised above the user's programs (and so runs at
    // the user's level): the call that failed and its error.
    const char* integrityStep = nullptr;
    std::uint32_t integrityError = 0;
    // A started guard that has the service's environment, the user's could not be made:
    // the call that failed and its error.
    const char* environmentStep = nullptr;
    std::uint32_t environmentError = 0;
};

// The SID of the session's logged-on user (as bytes), for the entries about the session;
// empty when nobody is logged on or the token cannot be had.
std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId);

// The guard's primary token: a copy of userToken with the permissions of security (which
// let the user neither change its privileges nor its default permissions), whose default
// permissions are those of the guard's threads, and with the shutdown privilege turned on
// where userToken holds it (a token without it goes on without), at the integrity level
// GuardIntegrityFor gives for userToken's (a failure to read or to raise it leaves the
// user's level, and is said in integrityStep and integrityError). The failed call and its
// error when one fails.
struct GuardTokenResult {
    UniqueToken token;
    const char* failedStep = "";
    DWORD error = 0;
    const char* integrityStep = nullptr;
    DWORD integrityError = 0;
};
GuardTokenResult MakeGuardToken(HANDLE userToken, const GuardSecurity& security);

// The environment block text for the guard: every variable of block (a Windows
// environment block: "name=value" texts, each ended by a NUL, then one more NUL) but any
// of the given name (compared without regard to case), then name=value; ended as a block.
std::wstring EnvironmentWith(const wchar_t* block, const std::wstring& name,
                             const std::wstring& value);

// Starts commandLine (the guard's quoted path and options) as the session's user, on the
// user's interactive desktop (winsta0\default), with the user's environment and the
// channel (see GuardChannel; the life event and the report's section are made here and are
// the two handles the guard inherits). The process and its threads get GuardSecurity's permissions. Needs the
// service's LocalSystem rights for WTSQueryUserToken.
GuardStart StartGuardInSession(std::uint32_t sessionId, const std::wstring& guardPath,
                               const std::wstring& commandLine, const std::wstring& directory,
                               GuardChannel channel);

}  // namespace dozewarden::win32
