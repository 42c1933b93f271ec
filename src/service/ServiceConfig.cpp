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
        ::OpenServiceW(manager.Get(), serviceName.c_str(), SERVICE_CHANGE_CONFIG | SERVICE_START));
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
    // Started again 5 seconds after every failure; the count of failures starts anew
    // after a day without one.
    SC_ACTION restart[3] = {
        {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}};
    SERVICE_FAILURE_ACTIONSW actions{};
    actions.dwResetPeriod = 24 * 60 * 60;
    actions.cActions = 3;
    actions.lpsaActions = restart;
    if (!::ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS, &actions)) {
        failures.push_back({"its recovery actions", ::GetLastError()});
    }
    SERVICE_FAILURE_ACTIONS_FLAG everyFailure{TRUE};
    if (!::ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG,
                                 &everyFailure)) {
        failures.push_back({"its recovery on every failure", ::GetLastError()});
    }
    return failures;
}

}  // namespace dozewarden::win32
