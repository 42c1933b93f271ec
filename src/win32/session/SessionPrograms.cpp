#include "session/SessionPrograms.h"

#include <optional>
#include <string_view>

#include "common/Api.h"
#include "common/Handles.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

namespace {

bool SameName(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The full image path of a process; empty when it cannot be opened or asked.
std::wstring ImagePath(DWORD processId) {
    const UniqueKernelHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto size = static_cast<DWORD>(path.size());
        if (::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) {
            path.resize(size);
            return path;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        path.resize(32768);
    }
    return {};
}

struct Pattern {
    std::string entry;
    std::wstring fileName;
    std::optional<std::wstring> path;
};

}  // namespace

ProgramLook SystemSessionPrograms::FindRunning(const std::vector<std::string>& programs) {
    std::vector<Pattern> patterns;
    patterns.reserve(programs.size());
    for (const std::string& entry : programs) {
        const HoldOffPattern parsed = ParseHoldOffEntry(entry);
        patterns.push_back({entry, ToWide(parsed.fileName),
                            parsed.path ? std::optional(ToWide(*parsed.path)) : std::nullopt});
    }

    // The snapshot's failure value is INVALID_HANDLE_VALUE, not null.
    const HANDLE made = Api().CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    const UniqueKernelHandle snapshot(made == INVALID_HANDLE_VALUE ? nullptr : made);
    if (!snapshot) {
        const DWORD error = ::GetLastError();
        return {std::nullopt, CallFailure{"CreateToolhelp32Snapshot", error, SystemMessage(error)}};
    }
    PROCESSENTRY32W process{};
    process.dwSize = sizeof(process);
    if (!::Process32FirstW(snapshot.Get(), &process)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_NO_MORE_FILES) return {};
        return {std::nullopt, CallFailure{"Process32FirstW", error, SystemMessage(error)}};
    }
    do {
        const std::wstring_view name(process.szExeFile);
        for (const Pattern& pattern : patterns) {
            if (!SameName(name, pattern.fileName)) continue;
            // Only this session's processes count; the session is asked only for a match.
            DWORD session = 0;
            if (!::ProcessIdToSessionId(process.th32ProcessID, &session) || session != sessionId_) {
                break;
            }
            if (pattern.path && !SameName(ImagePath(process.th32ProcessID), *pattern.path)) {
                continue;
            }
            return {pattern.entry, std::nullopt};
        }
    } while (::Process32NextW(snapshot.Get(), &process));
    return {};
}

}  // namespace dozewarden::win32
