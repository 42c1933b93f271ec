#pragma once

#include <cstdint>
#include <string>

namespace dozewarden {

// Description of a failed system call, as start-up reports it.
std::string SystemCallErrorDescription(std::uint32_t errorCode);

// The message shown when start-up cannot go on: the error's number and description.
std::string StartupErrorMessage(std::uint32_t errorCode);

}  // namespace dozewarden
