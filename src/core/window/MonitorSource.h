#pragma once

#include <vector>

#include "window/WarningLayout.h"

namespace dozewarden {

// Where the screens are: the monitors attached to the desktop, measured when asked.
class MonitorSource {
public:
    virtual ~MonitorSource() = default;
    // Every monitor's work area and DPI, the primary one first; never empty (with no
    // monitor to be found, the primary screen as the system reports it).
    virtual std::vector<MonitorArea> Monitors() = 0;
};

}  // namespace dozewarden
