#include "ServiceConfig.h"

#include <memory>
#include <optional>

#include "ServiceApi.h"
#include "common/Handles.h"
#include "common/ModulePath.h"
#include "common/WideText.h"
#include "service/ServiceTexts.h"

namespace dozewarden::win32 {

namespace {

// Puts the service's own path in quotes when Windows has it unquoted with a blank in it
// (C:\Program Files\...): unquoted, Windows would try C:\Program.exe first. The error of
// the call that failed, or 0.
DWORD QuoteImagePath(SC_HANDLE service) {
    DWORD needed = 0;
    if (!ServiceCalls().QueryServiceConfigW(service, nullptr, 0, &needed)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER) return error;
    }
    if (needed < sizeof(QUERY_SERVICE_CONFIGW)) return ERROR_INVALID_DATA;
    const auto buffer = std::make_unique<std::uint8_t[]>(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.get());
    if (!ServiceCalls().QueryServiceConfigW(service, config, needed, &needed))
        return ::GetLastError();
    const std::wstring own = ModulePath();
    if (own.empty() || config->lpBinaryPathName == nullptr) return NO_ERROR;
    const std::optional<std::string> quoted =
        QuotedImagePath(FromWide(config->lpBinaryPathName), FromWide(own));
    if (!quoted) return NO_ERROR;
    if (!ServiceCalls().ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                             SERVICE_NO_CHANGE, ToWide(*quoted).c_str(), nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return ::GetLastError();
    }
    return NO_ERROR;
}

}  // namespace

std::vector<ServiceConfigFailure> HardenServiceConfig(const std::wstring& serviceName) {
    std::vector<ServiceConfigFailure> failures;
    const UniqueServiceHandle manager(
        ServiceCalls().OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        failures.push_back({"its configuration (OpenSCManagerW)", ::GetLastError()});
        return failures;
    }
    const UniqueServiceHandle service(
        ServiceCalls().OpenServiceW(manager.Get(), serviceName.c_str(),
                                    SERVICE_CHANGE_CONFIG | SERVICE_QUERY_CONFIG | SERVICE_START));
    if (!service) {
        failures.push_back({"its configuration (OpenServiceW)", ::GetLastError()});
        return failures;
    }

    if (const DWORD error = QuoteImagePath(service.Get()); error != NO_ERROR) {
        failures.push_back({"its program path in quotes", error});
    }
    std::wstring privileges(kRequiredPrivileges, std::size(kRequiredPrivileges));
    SERVICE_REQUIRED_PRIVILEGES_INFOW required{privileges.data()};
    if (!ServiceCalls().ChangeServiceConfig2W(service.Get(),
                                              SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, &required)) {
        failures.push_back({"the privileges it needs", ::GetLastError()});
    }
    SERVICE_SID_INFO sid{SERVICE_SID_TYPE_UNRESTRICTED};
    if (!ServiceCalls().ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_SERVICE_SID_INFO,
                                              &sid)) {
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
    if (!ServiceCalls().ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS,
                                              &actions)) {
        failures.push_back({"its recovery actions", ::GetLastError()});
    }
    SERVICE_FAILURE_ACTIONS_FLAG everyFailure{TRUE};
    if (!ServiceCalls().ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG,
                                              &everyFailure)) {
        failures.push_back({"its recovery on every failure", ::GetLastError()});
    }
    return failures;
}

}  // namespace dozewarden::win32
