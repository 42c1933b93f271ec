#pragma once

#include <vector>

#include "window/MonitorSource.h"

namespace dozewarden::win32::testing {

// Monitors as a test sets them; counts how often they were measured.
class FakeMonitors final : public MonitorSource {
public:
    std::vector<MonitorArea> Monitors() override {
        ++measured;
        return monitors;
    }
    std::vector<MonitorArea> monitors;
    int measured = 0;
};

}  // namespace dozewarden::win32::testing
