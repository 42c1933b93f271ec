#pragma once

#include "common/WindowsApi.h"

// After <windows.h>, which they rely on.
#include <aclapi.h>
#include <sddl.h>
#include <userenv.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

// The Windows calls of the service whose failure changes what it does, beside those of
// the code both programs share (common/Api.h, which the service's calls of that code go
// through). The service makes them through this table, so that a test can make any one
// of them fail; in the shipped exe it holds the real functions.
struct ServiceApi {
    // A guard's start: the user's token, the guard's permissions, its own token, its
    // channel (life event and report section), its environment and its process.
    decltype(&::WTSQueryUserToken) WTSQueryUserToken = &::WTSQueryUserToken;
    decltype(&::ConvertSidToStringSidW) ConvertSidToStringSidW = &::ConvertSidToStringSidW;
    decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorW)
        ConvertStringSecurityDescriptorToSecurityDescriptorW =
            &::ConvertStringSecurityDescriptorToSecurityDescriptorW;
    decltype(&::GetSecurityDescriptorDacl) GetSecurityDescriptorDacl = &::GetSecurityDescriptorDacl;
    decltype(&::DuplicateTokenEx) DuplicateTokenEx = &::DuplicateTokenEx;
    decltype(&::CreateEventW) CreateEventW = &::CreateEventW;
    decltype(&::CreateFileMappingW) CreateFileMappingW = &::CreateFileMappingW;
    decltype(&::CreateEnvironmentBlock) CreateEnvironmentBlock = &::CreateEnvironmentBlock;
    decltype(&::InitializeProcThreadAttributeList) InitializeProcThreadAttributeList =
        &::InitializeProcThreadAttributeList;
    decltype(&::UpdateProcThreadAttribute) UpdateProcThreadAttribute = &::UpdateProcThreadAttribute;
    decltype(&::CreateProcessAsUserW) CreateProcessAsUserW = &::CreateProcessAsUserW;
    // The service's own run: its status to the service control manager and its loop's wait.
    decltype(&::RegisterServiceCtrlHandlerExW) RegisterServiceCtrlHandlerExW =
        &::RegisterServiceCtrlHandlerExW;
    decltype(&::SetServiceStatus) SetServiceStatus = &::SetServiceStatus;
    decltype(&::WaitForMultipleObjects) WaitForMultipleObjects = &::WaitForMultipleObjects;
    // A guard's report, read through a view of its section.
    decltype(&::MapViewOfFile) MapViewOfFile = &::MapViewOfFile;
    // The guards' ends: their watches, their exit codes, ending them by force.
    decltype(&::RegisterWaitForSingleObject) RegisterWaitForSingleObject =
        &::RegisterWaitForSingleObject;
    decltype(&::GetExitCodeProcess) GetExitCodeProcess = &::GetExitCodeProcess;
    decltype(&::TerminateProcess) TerminateProcess = &::TerminateProcess;
    decltype(&::WaitForSingleObject) WaitForSingleObject = &::WaitForSingleObject;
    // What the service does in a session's or the machine's place.
    decltype(&::WTSLogoffSession) WTSLogoffSession = &::WTSLogoffSession;
    decltype(&::InitiateSystemShutdownExW) InitiateSystemShutdownExW = &::InitiateSystemShutdownExW;
    // Its own configuration.
    decltype(&::OpenSCManagerW) OpenSCManagerW = &::OpenSCManagerW;
    decltype(&::OpenServiceW) OpenServiceW = &::OpenServiceW;
    decltype(&::QueryServiceConfigW) QueryServiceConfigW = &::QueryServiceConfigW;
    decltype(&::ChangeServiceConfigW) ChangeServiceConfigW = &::ChangeServiceConfigW;
    decltype(&::ChangeServiceConfig2W) ChangeServiceConfig2W = &::ChangeServiceConfig2W;
    // The status pipe, and its client's look for the running service.
    decltype(&::CreateNamedPipeW) CreateNamedPipeW = &::CreateNamedPipeW;
    decltype(&::ConnectNamedPipe) ConnectNamedPipe = &::ConnectNamedPipe;
    decltype(&::QueryServiceStatusEx) QueryServiceStatusEx = &::QueryServiceStatusEx;
    // What `check` reads of the machine, beside the above.
    decltype(&::QueryServiceConfig2W) QueryServiceConfig2W = &::QueryServiceConfig2W;
    decltype(&::GetNamedSecurityInfoW) GetNamedSecurityInfoW = &::GetNamedSecurityInfoW;
    decltype(&::RegGetValueW) RegGetValueW = &::RegGetValueW;
    decltype(&::RegEnumValueW) RegEnumValueW = &::RegEnumValueW;
    decltype(&::LoadLibraryExW) LoadLibraryExW = &::LoadLibraryExW;
};

// The table the service calls through.
ServiceApi& ServiceCalls();

}  // namespace dozewarden::win32
