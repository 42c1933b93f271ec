// Console tool of the installer tests: changes an installed service's start type or its
// image path as an administrator's tool would (Wine's sc has no "config").
//   service_config.exe NAME start auto|demand
//   service_config.exe NAME path TEXT
// Exit code: 0 when changed, 1 when Windows refused, 2 on misuse.
#include <cstdio>
#include <string>

#include "common/Handles.h"
#include "common/WindowsApi.h"

using dozewarden::win32::UniqueServiceHandle;

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: service_config.exe NAME start auto|demand | NAME path TEXT\n", stderr);
        return 2;
    }
    const std::wstring what = argv[2];
    const std::wstring value = argv[3];
    DWORD startType = SERVICE_NO_CHANGE;
    const wchar_t* path = nullptr;
    if (what == L"start" && value == L"auto") {
        startType = SERVICE_AUTO_START;
    } else if (what == L"start" && value == L"demand") {
        startType = SERVICE_DEMAND_START;
    } else if (what == L"path") {
        path = value.c_str();
    } else {
        std::fputs("unknown change\n", stderr);
        return 2;
    }
    const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const UniqueServiceHandle service(
        manager ? ::OpenServiceW(manager.Get(), argv[1], SERVICE_CHANGE_CONFIG) : nullptr);
    if (!service ||
        !::ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE,
                                path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        std::fprintf(stderr, "refused: error %lu\n", ::GetLastError());
        return 1;
    }
    return 0;
}
