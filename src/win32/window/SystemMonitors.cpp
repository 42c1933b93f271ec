#include "window/SystemMonitors.h"

#include "common/Api.h"

namespace dozewarden::win32 {
namespace {

constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

PixelRect ToPixelRect(const RECT& rect) {
    return {.left = rect.left, .top = rect.top, .right = rect.right, .bottom = rect.bottom};
}

int DpiOf(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    // shcore.dll exists from Windows 8.1 on; on Windows 7 the call fails and the system's
    // DPI serves.
    if (SUCCEEDED(LateGetDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiY > 0 &&
        dpiY <= static_cast<UINT>(100 * kDefaultDpi)) {
        return static_cast<int>(dpiY);
    }
    return SystemDpi();
}

struct FoundMonitor {
    MonitorArea area;
    bool primary = false;
};

std::optional<FoundMonitor> Measure(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !::GetMonitorInfoW(monitor, &info)) {
        return std::nullopt;
    }
    return FoundMonitor{.area = {.workArea = ToPixelRect(info.rcWork), .dpi = DpiOf(monitor)},
                        .primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return TRUE;
}

// The primary screen as the oldest calls know it, for when no monitor can be measured.
MonitorArea PrimaryScreen() {
    RECT work{};
    if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left &&
        work.bottom > work.top) {
        return {.workArea = ToPixelRect(work), .dpi = SystemDpi()};
    }
    return {.workArea = {.right = ::GetSystemMetrics(SM_CXSCREEN),
                         .bottom = ::GetSystemMetrics(SM_CYSCREEN)},
            .dpi = SystemDpi()};
}

}  // namespace

std::vector<MonitorArea> SystemMonitors::Monitors() {
    std::vector<HMONITOR> handles;
    if (!::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&handles))) {
        handles.clear();
    }
    std::vector<MonitorArea> monitors;
    for (const HMONITOR handle : handles) {
        if (const std::optional<FoundMonitor> found = Measure(handle)) {
            if (found->primary) {
                monitors.insert(monitors.begin(), found->area);
            } else {
                monitors.push_back(found->area);
            }
        }
    }
    if (monitors.empty()) {
        monitors.push_back(PrimaryScreen());
    }
    return monitors;
}

std::optional<MonitorArea> MonitorAreaOf(HWND window) {
    const std::optional<FoundMonitor> found =
        Measure(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    if (!found) {
        return std::nullopt;
    }
    return found->area;
}

int SystemDpi() {
    const HDC screen = ::GetDC(nullptr);
    if (!screen) {
        return kDefaultDpi;
    }
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace dozewarden::win32
