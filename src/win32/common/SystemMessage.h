#pragma once

#include <cstdint>
#include <string>

#include "session/SessionControl.h"

namespace dozewarden::win32 {

// The system's text for an error code, without its line break; "" when it has none. It is
// the English text, as the event log's entries are English whatever the user's language;
// the text of the user's language only where Windows has no English one.
std::string SystemMessage(std::uint32_t error);

// The failure of call with error, or as GetLastError reports it now, with the system's text.
CallFailure FailureOf(const char* call, std::uint32_t error);
CallFailure LastFailureOf(const char* call);

}  // namespace dozewarden::win32
