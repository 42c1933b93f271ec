#pragma once

#include "window/IdleMonitor.h"

namespace dozewarden::win32 {

// Whether the display is kept on, as Windows and the shell say: a program's display
// request (CallNtPowerInformation(SystemExecutionState) with ES_DISPLAY_REQUIRED), or
// the shell's presentation mode or a full-screen Direct3D program
// (SHQueryUserNotificationState). A query that fails says nothing is kept on.
class SystemDisplayRequests final : public DisplayRequests {
public:
    bool DisplayKeptOn() override;
};

}  // namespace dozewarden::win32
