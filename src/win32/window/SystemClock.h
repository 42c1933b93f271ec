#pragma once

#include "idle/IdleMonitor.h"

namespace dozewarden::win32 {

// Milliseconds since boot, counting through sleep and hibernation, and the local
// date and time in the user's short date and long time formats.
class SystemClock final : public Clock {
public:
    std::uint64_t NowMilliseconds() override;
    std::string DateTimeText() override;
};

}  // namespace dozewarden::win32
