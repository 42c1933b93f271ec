#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "idle/HoldOffRule.h"

namespace dozewarden::win32 {

// The processes of this program's own session, from a snapshot of the machine's
// processes (CreateToolhelp32Snapshot). Names compare as Windows compares file names,
// without regard to case; an entry with a folder compares the whole image path, which
// needs the process to be opened for its image name.
class SystemSessionPrograms final : public SessionPrograms {
public:
    explicit SystemSessionPrograms(std::uint32_t sessionId) : sessionId_(sessionId) {}
    ProgramLook FindRunning(const std::vector<std::string>& programs) override;

private:
    std::uint32_t sessionId_;
};

}  // namespace dozewarden::win32
