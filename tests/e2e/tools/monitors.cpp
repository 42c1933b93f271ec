// Console tool of the end-to-end tests: prints the monitors that Windows reports, one
// line each, in the order EnumDisplayMonitors gives them:
//   monitor=LEFT,TOP,RIGHT,BOTTOM work=LEFT,TOP,RIGHT,BOTTOM primary=0|1 dpi=N
// then count=N and system_dpi=N. dpi is GetDpiForMonitor's effective DPI, or 0 when the
// system has no such call. Exit code 0, or 1 when no monitor was reported.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

std::string RectText(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

// shcore's GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI = 0, &x, &y), looked up at run
// time: the tool runs on systems older than the call too.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

GetDpiForMonitorFunction LoadGetDpiForMonitor() {
    const HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
    if (!shcore) {
        return nullptr;
    }
    return reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
}

struct Listing {
    GetDpiForMonitorFunction getDpi = nullptr;
    std::string text;
    int count = 0;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& listing = *reinterpret_cast<Listing*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(monitor, &info)) {
        return TRUE;
    }
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (!listing.getDpi || FAILED(listing.getDpi(monitor, 0, &dpiX, &dpiY))) {
        dpiY = 0;
    }
    listing.text += "monitor=" + RectText(info.rcMonitor) + " work=" + RectText(info.rcWork) +
                    " primary=" + std::to_string((info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0) +
                    " dpi=" + std::to_string(dpiY) + "\n";
    ++listing.count;
    return TRUE;
}

int SystemDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) {
        ::ReleaseDC(nullptr, screen);
    }
    return dpi;
}

}  // namespace

// monitors --set WIDTH HEIGHT: asks for that resolution of the primary display first.
int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--set") {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        mode.dmPelsWidth = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
        mode.dmPelsHeight = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        const LONG result = ::ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
        Write("set=" + std::to_string(result) + "\n");
    }
    Listing listing;
    listing.getDpi = LoadGetDpiForMonitor();
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&listing));
    Write(listing.text + "count=" + std::to_string(listing.count) +
          "\nsystem_dpi=" + std::to_string(SystemDpi()) + "\n");
    return listing.count > 0 ? 0 : 1;
}
