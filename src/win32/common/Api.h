#pragma once

#include "common/WindowsApi.h"

#include <tlhelp32.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

// Calls of DLLs that the exe does not import (powrprof, shell32, shcore), each looked up in the
// system folder on first use; they fail with ERROR_PROC_NOT_FOUND / E_NOTIMPL where the
// DLL or the call is missing. Signatures as CallNtPowerInformation and
// SHQueryUserNotificationState, with plain integers for the enumerations.
LONG WINAPI LateCallNtPowerInformation(int level, void* input, ULONG inputSize, void* output,
                                       ULONG outputSize);
HRESULT WINAPI LateSHQueryUserNotificationState(int* state);
// GetDpiForMonitor (shcore, Windows 8.1 and later) with the monitor DPI type as an integer.
HRESULT WINAPI LateGetDpiForMonitor(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY);

// SystemParametersInfoForDpi where the system has it (Windows 10 1607 and later), else
// SystemParametersInfoW, which answers for the system's DPI.
BOOL WINAPI LateSystemParametersInfoForDpi(UINT action, UINT parameter, void* value, UINT update,
                                           UINT dpi);

// The Windows calls whose failure changes what the program does. The program makes
// them through this table, so that a test can make any one of them fail; in the
// shipped exe it holds the real functions and costs an indirect call.
struct Win32Api {
    // Settings and start-up.
    decltype(&::RegOpenKeyExW) RegOpenKeyExW = &::RegOpenKeyExW;
    decltype(&::RegQueryValueExW) RegQueryValueExW = &::RegQueryValueExW;
    decltype(&::RegNotifyChangeKeyValue) RegNotifyChangeKeyValue = &::RegNotifyChangeKeyValue;
    decltype(&::GetComputerNameW) GetComputerNameW = &::GetComputerNameW;
    // Event log.
    decltype(&::RegisterEventSourceW) RegisterEventSourceW = &::RegisterEventSourceW;
    decltype(&::ReportEventW) ReportEventW = &::ReportEventW;
    // Session control.
    decltype(&::OpenProcessToken) OpenProcessToken = &::OpenProcessToken;
    decltype(&::LookupPrivilegeValueW) LookupPrivilegeValueW = &::LookupPrivilegeValueW;
    decltype(&::AdjustTokenPrivileges) AdjustTokenPrivileges = &::AdjustTokenPrivileges;
    decltype(&::ExitWindowsEx) ExitWindowsEx = &::ExitWindowsEx;
    decltype(&::LockWorkStation) LockWorkStation = &::LockWorkStation;
    decltype(&::WTSDisconnectSession) WTSDisconnectSession = &::WTSDisconnectSession;
    // The machine's sessions, their users and states.
    decltype(&::WTSEnumerateSessionsW) WTSEnumerateSessionsW = &::WTSEnumerateSessionsW;
    decltype(&::WTSQuerySessionInformationW) WTSQuerySessionInformationW =
        &::WTSQuerySessionInformationW;
    // ExemptGroups and HoldOffPrograms.
    decltype(&::CheckTokenMembership) CheckTokenMembership = &::CheckTokenMembership;
    decltype(&::CreateToolhelp32Snapshot) CreateToolhelp32Snapshot = &::CreateToolhelp32Snapshot;
    // Input.
    decltype(&::GetCursorPos) GetCursorPos = &::GetCursorPos;
    decltype(&::GetAsyncKeyState) GetAsyncKeyState = &::GetAsyncKeyState;
    decltype(&::GetLastInputInfo) GetLastInputInfo = &::GetLastInputInfo;
    decltype(&::RegisterRawInputDevices) RegisterRawInputDevices = &::RegisterRawInputDevices;
    decltype(&::GetRawInputData) GetRawInputData = &::GetRawInputData;
    // The window.
    decltype(&::RegisterClassExW) RegisterClassExW = &::RegisterClassExW;
    decltype(&::CreateWindowExW) CreateWindowExW = &::CreateWindowExW;
    decltype(&::CreateFontW) CreateFontW = &::CreateFontW;
    decltype(&::SetTimer) SetTimer = &::SetTimer;
    // The checks' own thread: its timer and its wait.
    decltype(&::CreateWaitableTimerExW) CreateWaitableTimerExW = &::CreateWaitableTimerExW;
    decltype(&::SetWaitableTimerEx) SetWaitableTimerEx = &::SetWaitableTimerEx;
    decltype(&::WaitForMultipleObjects) WaitForMultipleObjects = &::WaitForMultipleObjects;
    decltype(&::CreateThread) CreateThread = &::CreateThread;
    decltype(&::WTSRegisterSessionNotification) WTSRegisterSessionNotification =
        &::WTSRegisterSessionNotification;
    // The options' watch: input hooks, the display requests and the shell's state.
    decltype(&::SetWindowsHookExW) SetWindowsHookExW = &::SetWindowsHookExW;
    decltype(&::SetThreadDesktop) SetThreadDesktop = &::SetThreadDesktop;
    // Tokens: their user, and for the service's guards their default permissions and label.
    decltype(&::GetTokenInformation) GetTokenInformation = &::GetTokenInformation;
    decltype(&::SetTokenInformation) SetTokenInformation = &::SetTokenInformation;
    decltype(&LateCallNtPowerInformation) CallNtPowerInformation = &LateCallNtPowerInformation;
    decltype(&LateSHQueryUserNotificationState) SHQueryUserNotificationState =
        &LateSHQueryUserNotificationState;
};

// The table the program calls through.
Win32Api& Api();

}  // namespace dozewarden::win32
