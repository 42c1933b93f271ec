// Console tool of the installer tests: checks that a module's message table gives every
// event entry the program writes its own text, as Event Viewer would format it:
// FormatMessageW with the entry's id and one insertion string must return exactly that
// string (no trailing line break, CR LF inside kept). One line per id on standard output.
//   message_check.exe MODULE
// Exit code: 0 when every id matches, 1 when one does not, 2 when the module cannot be
// loaded or on misuse.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "entries/GuardTexts.h"

namespace {

inline void UnloadModule(HMODULE module) { ::FreeLibrary(module); }
using UniqueModule = dozewarden::win32::UniqueHandle<HMODULE, UnloadModule>;

// An entry of two lines, as the start and settings entries are.
constexpr wchar_t kInsertion[] =
    L"Dozewarden has started.\r\nUser will be logged off after 300 seconds of idle time.";

// The entry's message with kInsertion as %1; found is false (and the text names the
// error) when the module has no message for the id.
std::wstring FormatEntry(HMODULE module, std::int32_t eventId, bool& found) {
    std::array<wchar_t, 1024> buffer{};
    DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(kInsertion)};
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module,
                         static_cast<DWORD>(eventId), 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), reinterpret_cast<va_list*>(arguments));
    found = length != 0;
    if (!found) {
        return L"<no message, error " + std::to_wstring(::GetLastError()) + L">";
    }
    return std::wstring(buffer.data(), length);
}

// Control characters written as escapes, so that each result stays on one line.
std::string OneLine(const std::wstring& text) {
    std::string line;
    for (char c : dozewarden::win32::FromWide(text)) {
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: message_check.exe MODULE\n", stderr);
        return 2;
    }
    // As a data file: the module's resources only, none of its code runs.
    const UniqueModule module(::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) {
        std::fprintf(stderr, "cannot load %s: error %lu\n",
                     dozewarden::win32::FromWide(argv[1]).c_str(), ::GetLastError());
        return 2;
    }
    bool allMatch = true;
    for (const std::int32_t eventId : dozewarden::kEventIds) {
        bool found = false;
        const std::wstring text = FormatEntry(module.Get(), eventId, found);
        const bool matches = found && text == kInsertion;
        allMatch = allMatch && matches;
        std::printf("%d %s: %s\n", static_cast<int>(eventId), matches ? "ok" : "WRONG",
                    OneLine(text).c_str());
    }
    return allMatch ? 0 : 1;
}
