#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/OtherSessions.h"

namespace dozewarden::win32 {

// The machine's sessions with their state, user and whether they are remote
// (WTSEnumerateSessionsW, then WTSQuerySessionInformationW for each). A session whose
// details cannot be queried is listed with what is known: no user, not remote.
SessionList ListSessions();

// "DOMAIN\user" of the session's logged-on user, "(no user)" when there is none or it
// cannot be queried.
std::string SessionUserName(std::uint32_t sessionId);

// The session's connection state now; or that Windows knows no such session; or the error
// of a query that failed otherwise.
SessionStateQuery SessionStateOf(std::uint32_t sessionId);

// The Windows session this process runs in; 0xFFFFFFFF when it cannot be told.
std::uint32_t OwnSessionId();

}  // namespace dozewarden::win32
