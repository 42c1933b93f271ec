#include "ServiceConfig.h"

#include "common/UniqueHandle.h"

namespace dozewarden::win32 {

namespace {

inline void CloseService(SC_HANDLE handle) { ::CloseServiceHandle(handle); }
using UniqueServiceHandle = UniqueHandle<SC_HANDLE, CloseService>;

}  // namespace

std::vector<ServiceConfigFailure> HardenServiceConfig(const std::wstring& serviceName) {
    std::vector<ServiceConfigFailure> failures;
    const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        failures.push_back({"its configuration (OpenSCManagerW)", ::GetLastError()});
        return failures;
    }
    const UniqueServiceHandle service(
        ::OpenServiceW(manager.Get(), serviceName.c_str(), SERVICE_CHANGE_CONFIG));
    if (!service) {
        failures.push_back({"its configuration (OpenServiceW)", ::GetLastError()});
        return failures;
    }

    std::wstring privileges(kRequiredPrivileges, std::size(kRequiredPrivileges));
    SERVICE_REQUIRED_PRIVILEGES_INFOW required{privileges.data()};
    if (!::ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO,
                                 &required)) {
        failures.push_back({"the privileges it needs", ::GetLastError()});
    }
    SERVICE_SID_INFO sid{SERVICE_SID_TYPE_UNRESTRICTED};
    if (!::ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_SERVICE_SID_INFO, &sid)) {
        failures.push_back({"a service SID of its own", ::GetLastError()});
    }
    SERVICE_FAILURE_ACTIONS_FLAG everyFailure{TRUE};
    if (!::ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG,
                                 &everyFailure)) {
        failures.push_back({"its recovery on every failure", ::GetLastError()});
    }
    return failures;
}

}  // namespace dozewarden::win32
