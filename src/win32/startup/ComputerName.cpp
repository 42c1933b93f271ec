#include "startup/ComputerName.h"

#include <array>

#include "common/WideText.h"
#include "common/Api.h"
#include "startup/StartupError.h"

namespace dozewarden::win32 {

SystemCallError::SystemCallError(std::uint32_t code)
    : std::runtime_error(SystemCallErrorDescription(code)), code_(code) {}

std::string GetLocalComputerName() {
    std::array<wchar_t, 256> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size() - 1);
    if (!Api().GetComputerNameW(buffer.data(), &size)) {
        throw SystemCallError(::GetLastError());
    }
    return FromWide(buffer.data());
}

}  // namespace dozewarden::win32
