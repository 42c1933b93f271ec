// The MSI's custom action: checks the administrator's properties and gives the Run
// value its options through the property RunOptions, or stops the install with a
// message naming every property that cannot be used. The options of the Run value
// already there are read straight from the registry (this DLL is 64-bit, so it sees
// the 64-bit view the MSI writes): Wine's AppSearch cuts a quoted text short.
#include <string>
#include <string_view>

#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "customaction/RunOptions.h"
#include "settings/RegistryReader.h"

// After <windows.h>, which they rely on.
#include <msi.h>
#include <msiquery.h>

namespace {

using dozewarden::installer::ComposeRunOptions;
using dozewarden::installer::OptionProperties;
using dozewarden::installer::OptionsOfRunCommand;
using dozewarden::installer::RunOptions;
using dozewarden::win32::FromWide;
using dozewarden::win32::ReadRegistryValue;
using dozewarden::win32::ToWide;

inline void CloseMsiHandle(MSIHANDLE handle) { ::MsiCloseHandle(handle); }
using UniqueMsiHandle = dozewarden::win32::UniqueHandle<MSIHANDLE, CloseMsiHandle>;

// The property's value; empty when it is not set (or cannot be read).
std::string GetProperty(MSIHANDLE install, const wchar_t* name) {
    wchar_t probe[1] = L"";
    DWORD length = 0;
    if (::MsiGetPropertyW(install, name, probe, &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::wstring value(length + 1, L'\0');
    DWORD size = length + 1;
    if (::MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    value.resize(size);
    return FromWide(value);
}

// Message texts are formatted before they are shown: brackets and braces in a value
// would be read as references to properties, files or records. Escaped, they stay text.
std::wstring EscapeFormatted(std::wstring_view text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L'[' || c == L']' || c == L'{' || c == L'}') {
            escaped += L"[\\";
            escaped += c;
            escaped += L']';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Shows (or, without a UI, logs) the text as a message of the given kind.
void ReportToInstaller(MSIHANDLE install, INSTALLMESSAGE kind, const std::string& text) {
    const UniqueMsiHandle record(::MsiCreateRecord(1));
    if (!record) return;
    ::MsiRecordSetStringW(record.Get(), 0, L"[1]");
    ::MsiRecordSetStringW(record.Get(), 1, EscapeFormatted(ToWide(text)).c_str());
    ::MsiProcessMessage(install, kind, record.Get());
}

UINT CheckAndSetRunOptions(MSIHANDLE install) {
    const OptionProperties given{
        GetProperty(install, L"IDLEACTION"),
        GetProperty(install, L"TIMEOUT"),
        GetProperty(install, L"WARNING"),
        GetProperty(install, L"HIDE"),
    };
    const OptionProperties earlier = OptionsOfRunCommand(ReadRegistryValue(
        HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Dozewarden")
            .text);
    const RunOptions options = ComposeRunOptions(given, earlier);

    if (!options.errors.empty()) {
        std::string message = "Dozewarden setup stopped and changed nothing:";
        for (const std::string& error : options.errors) {
            message += " " + error;
        }
        ReportToInstaller(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR),
                          message);
        return ERROR_INSTALL_FAILURE;
    }

    ReportToInstaller(install, INSTALLMESSAGE_INFO,
                      "Dozewarden: options of the Run value:" +
                          (options.text.empty() ? std::string(" (none)") : options.text));
    if (::MsiSetPropertyW(install, L"RunOptions", ToWide(options.text).c_str()) != ERROR_SUCCESS) {
        return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

}  // namespace

// The entry named in the MSI's CustomAction table. Nothing may throw into the installer.
extern "C" __declspec(dllexport) UINT __stdcall SetRunOptions(MSIHANDLE install) noexcept {
    try {
        return CheckAndSetRunOptions(install);
    } catch (...) {
        return ERROR_INSTALL_FAILURE;
    }
}
