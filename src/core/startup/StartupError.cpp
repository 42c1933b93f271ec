#include "startup/StartupError.h"

namespace dozewarden {

std::string SystemCallErrorDescription(std::uint32_t errorCode) {
    return "A system call returned an error code of " + std::to_string(errorCode);
}

std::string StartupErrorMessage(std::uint32_t errorCode) {
    return "Error " + std::to_string(errorCode) + "\r\n\r\n" +
           SystemCallErrorDescription(errorCode);
}

}  // namespace dozewarden
