#pragma once

#include <cstdint>
#include <vector>

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// The SID of the token's user as bytes (a copy, so it outlives the token); empty when
// the token cannot be queried.
std::vector<std::uint8_t> TokenUserSid(HANDLE token);

// The SID of this process's user, taken from the process token once and kept: every
// entry carries it, so that Event Viewer's User column names whose session it was.
// Empty when the token cannot be read; entries then carry no user.
const std::vector<std::uint8_t>& ProcessUserSid();

}  // namespace dozewarden::win32
