#pragma once

#include <string>
#include <vector>

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// Part of the service's own configuration that could not be set.
struct ServiceConfigFailure {
    std::string what;  // e.g. "the privileges it needs"
    DWORD error = 0;
};

// The privileges the service uses: WTSQueryUserToken needs the first, CreateProcessAsUserW
// the next two, and InitiateSystemShutdownExW (NoUserAction) the last (the rest are taken
// away from the service's token at its next start).
inline constexpr wchar_t kRequiredPrivileges[] =
    L"SeTcbPrivilege\0SeAssignPrimaryTokenPrivilege\0SeIncreaseQuotaPrivilege\0"
    L"SeShutdownPrivilege\0";

// Sets, in the service's own configuration, its program path in quotes (when Windows has
// it without, with a blank in it), the privileges above (from the next start on),
// a service SID of its own, its recovery actions (started again 5 seconds after a failure)
// and recovery on every failure, not only on crashes (a stop with an error code also
// brings the restart). The MSI cannot express these; the service sets them at every
// start, which keeps them even when something else changed them.
std::vector<ServiceConfigFailure> HardenServiceConfig(const std::wstring& serviceName);

}  // namespace dozewarden::win32
