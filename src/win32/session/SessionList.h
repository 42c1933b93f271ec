#pragma once

#include <cstdint>

#include "session/OtherSessions.h"

namespace dozewarden::win32 {

// The machine's sessions with their state, user and whether they are remote
// (WTSEnumerateSessionsW, then WTSQuerySessionInformationW for each). A session whose
// details cannot be queried is listed with what is known: no user, not remote.
SessionList ListSessions();

// The Windows session this process runs in; 0xFFFFFFFF when it cannot be told.
std::uint32_t OwnSessionId();

}  // namespace dozewarden::win32
