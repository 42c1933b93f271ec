#pragma once

#include <optional>
#include <vector>

#include "common/WindowsApi.h"
#include "window/MonitorSource.h"

namespace dozewarden::win32 {

// The monitors as Windows reports them: EnumDisplayMonitors, each one's work area
// (GetMonitorInfoW) and effective DPI (GetDpiForMonitor where the system has it, else
// the system DPI).
class SystemMonitors final : public MonitorSource {
public:
    std::vector<MonitorArea> Monitors() override;
};

// The work area and DPI of the monitor that holds most of a window; empty when the
// system cannot say.
std::optional<MonitorArea> MonitorAreaOf(HWND window);

// The DPI the system gives all monitors for programs that are not per-monitor aware
// (the one of the primary at logon); 96 when it cannot be read.
int SystemDpi();

}  // namespace dozewarden::win32
