#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dozewarden::win32 {

// A system call failed; carries its error code.
class SystemCallError : public std::runtime_error {
public:
    explicit SystemCallError(std::uint32_t code);
    std::uint32_t Code() const { return code_; }

private:
    std::uint32_t code_;
};

// The computer's NetBIOS name; throws SystemCallError when it cannot be read.
std::string GetLocalComputerName();

}  // namespace dozewarden::win32
