// The MSI's custom action: checks the administrator's properties and gives the guards'
// command line (the service's GuardCommandLine value) its options through the property
// RunOptions, or stops the install with a message naming every property that cannot be
// used. The options already there (that value, or the Run value of a version before the
// service) are read straight from the registry (this DLL is 64-bit, so it sees
// the 64-bit view the MSI writes): Wine's AppSearch cuts a quoted text short.
// It also refuses an install folder outside Program Files (see InstallFolderProblem).
// Every step says in the install log (msiexec /l*v) what it found and decided.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/Handles.h"
#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "customaction/RunOptions.h"

// After <windows.h>, which they rely on.
#include <msi.h>
#include <msiquery.h>

namespace {

using dozewarden::installer::ComposeRunOptions;
using dozewarden::installer::InstallFolderProblem;
using dozewarden::installer::OptionProperties;
using dozewarden::installer::OptionsOfRunCommand;
using dozewarden::installer::RunOptions;
using dozewarden::win32::FromWide;
using dozewarden::win32::ToWide;
using dozewarden::win32::UniqueKey;

inline void CloseMsiHandle(MSIHANDLE handle) { ::MsiCloseHandle(handle); }
using UniqueMsiHandle = dozewarden::win32::UniqueHandle<MSIHANDLE, CloseMsiHandle>;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValueName[] = L"Dozewarden";
constexpr wchar_t kServiceParametersKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\Dozewarden\\Parameters";
constexpr wchar_t kGuardCommandLineName[] = L"GuardCommandLine";

// "error 5 (Access is denied.)": the code with the system's text for it.
std::string ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    std::string result = "error " + std::to_string(code);
    if (!text.empty()) result += " (" + FromWide(text) + ")";
    return result;
}

// Registry calls return their status as a signed LSTATUS.
std::string StatusText(LSTATUS status) { return ErrorText(static_cast<DWORD>(status)); }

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

void Log(MSIHANDLE install, const std::string& text) {
    ReportToInstaller(install, INSTALLMESSAGE_INFO, "Dozewarden setup: " + text);
}

// A command line already there: its text, or empty with a sentence for the log saying
// why there is none to keep.
struct RunValue {
    std::string command;
    std::string absence;
};

// The command-line value valueName of HKEY_LOCAL_MACHINE\subkey.
RunValue ReadCommandValue(const wchar_t* subkey, const wchar_t* valueName) {
    const std::string where = "HKEY_LOCAL_MACHINE\\" + FromWide(subkey);
    const std::string name = FromWide(valueName);
    UniqueKey key;
    LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0,
                                     KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put());
    if (status == ERROR_FILE_NOT_FOUND) return {{}, "there is no key " + where + " yet"};
    if (status != ERROR_SUCCESS)
        return {{}, "the key " + where + " cannot be opened: " + StatusText(status)};

    // The value may change between asking for its size and reading it: ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        status = ::RegQueryValueExW(key.Get(), valueName, nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return {{}, "there is no value " + name + " under " + where + " yet"};
        if (status != ERROR_SUCCESS)
            return {{}, "the value " + name + " cannot be read: " + StatusText(status)};
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return {{},
                    "the value " + name + " is of type " + std::to_string(type) + ", not a text"};
        }
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = ::RegQueryValueExW(key.Get(), valueName, nullptr, &type,
                                    reinterpret_cast<BYTE*>(text.data()), &read);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS)
            return {{}, "the value " + name + " cannot be read: " + StatusText(status)};
        text.resize(read / sizeof(wchar_t));
        // Stored with or without its terminating NUL.
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return {FromWide(text), {}};
    }
    return {{}, "the value " + name + " kept changing while it was read"};
}

// The guards' command line of the installed service, or the Run value of a version
// before the service, which an upgrade from it still finds.
RunValue ReadEarlierCommand(MSIHANDLE install) {
    RunValue value = ReadCommandValue(kServiceParametersKey, kGuardCommandLineName);
    if (!value.absence.empty()) {
        Log(install, value.absence + "; looking for the Run value of an earlier version.");
        value = ReadCommandValue(kRunKey, kRunValueName);
    }
    return value;
}

// The text as it stands, with each control character shown as \t, \r, \n or \xNN: a tab
// in the Run value looks like a blank in the log, but the program does not take it as one.
std::string Visible(const std::string& text) {
    std::string visible;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            visible += "\\t";
        } else if (c == '\r') {
            visible += "\\r";
        } else if (c == '\n') {
            visible += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            constexpr char kHex[] = "0123456789ABCDEF";
            visible += "\\x";
            visible += kHex[byte >> 4];
            visible += kHex[byte & 0xF];
        } else {
            visible += c;
        }
    }
    return visible;
}

// A property's value as the log shows it.
std::string Shown(const std::string& value) {
    if (value.empty()) return "(not given)";
    // Appended rather than "\"" + ...: GCC 12 warns falsely (-Wrestrict) about the latter.
    std::string shown = "\"";
    shown.append(Visible(value)).append("\"");
    return shown;
}

UINT CheckAndSetRunOptions(MSIHANDLE install) {
    const OptionProperties given{
        GetProperty(install, L"IDLEACTION"),
        GetProperty(install, L"TIMEOUT"),
        GetProperty(install, L"WARNING"),
        GetProperty(install, L"HIDE"),
    };
    Log(install, "properties given: IDLEACTION=" + Shown(given.idleAction) +
                     " TIMEOUT=" + Shown(given.timeout) + " WARNING=" + Shown(given.warning) +
                     " HIDE=" + Shown(given.hide) + ".");

    const RunValue runValue = ReadEarlierCommand(install);
    if (runValue.absence.empty()) {
        Log(install, "the command line already there is: " + Visible(runValue.command) +
                         " (its options are read as the program reads them).");
    } else {
        Log(install, runValue.absence + "; no earlier options to keep.");
    }
    const OptionProperties earlier = OptionsOfRunCommand(runValue.command);
    const RunOptions options = ComposeRunOptions(given, earlier);
    for (const std::string& decision : options.decisions) {
        Log(install, decision);
    }

    // The folder is known once CostFinalize has run, before this action.
    std::vector<std::string> errors = options.errors;
    const std::string installFolder = GetProperty(install, L"INSTALLFOLDER");
    const std::string programFiles = GetProperty(install, L"ProgramFiles64Folder");
    if (auto problem = InstallFolderProblem(installFolder, programFiles)) {
        errors.push_back(*problem);
    } else {
        Log(install, "the install folder " + Shown(installFolder) + " is inside " +
                         Shown(programFiles) + ".");
    }

    if (!errors.empty()) {
        std::string message = "Dozewarden setup stopped and changed nothing:";
        for (const std::string& error : errors) {
            message += " " + error;
        }
        ReportToInstaller(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR),
                          message);
        return ERROR_INSTALL_FAILURE;
    }

    const UINT set = ::MsiSetPropertyW(install, L"RunOptions", ToWide(options.text).c_str());
    if (set != ERROR_SUCCESS) {
        Log(install, "stopped: the property RunOptions cannot be set: " + ErrorText(set) + ".");
        return ERROR_INSTALL_FAILURE;
    }
    Log(install, "the guards' options will be" +
                     (options.text.empty() ? std::string(" none") : ":" + options.text) + ".");
    return ERROR_SUCCESS;
}

}  // namespace

// The entry named in the MSI's CustomAction table. Nothing may throw into the installer.
extern "C" __declspec(dllexport) UINT __stdcall SetRunOptions(MSIHANDLE install) noexcept {
    try {
        return CheckAndSetRunOptions(install);
    } catch (const std::exception& error) {
        try {
            Log(install, std::string("stopped by an unexpected error: ") + error.what() + ".");
        } catch (...) {
        }
        return ERROR_INSTALL_FAILURE;
    } catch (...) {
        return ERROR_INSTALL_FAILURE;
    }
}
