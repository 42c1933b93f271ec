// Soak: the real guard (window, flash timer, event log, session control, input layer)
// through thousands of warning cycles and refused actions, faster than real time. It
// counts its own handles, GDI and USER objects and memory every so many cycles; they
// must stay flat.
//   soak.exe [CYCLES] [SAMPLE_EVERY]      (defaults 5000 and 250)
// Each cycle: the user is active, then idle; the warning shows, flashes, the action
// (a lock, or a log-off every second cycle) is refused and reported, the user returns
// and the warning hides. Every fifth cycle waits a minute of test time for the retry
// (of a lock and of a log-off in turn), and every fiftieth lets that retry work. The check timer is the test's: the window's
// own is not started, and the clock moves one second per check. The lock is Wine's
// real LockWorkStation, which fails with error 120; the log-off is refused through the
// program's table of calls, after the real token and privilege calls. Event-log
// entries go to the real event log (a stub under Wine) and are counted.
// Output: one line "key=value ..." per sample, then a summary line; exit code 1 when a
// cycle did not go as planned.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "common/Api.h"
#include "common/EventLogWriter.h"
#include "session/WindowsSession.h"
#include "startup/Guard.h"
#include "window/SystemClock.h"

namespace {

using namespace dozewarden;
using namespace dozewarden::win32;

constexpr int kTimeoutSeconds = 3;
constexpr int kWarningSeconds = 2;
// Flash timer ticks handed to the window while the warning is up, per check.
constexpr int kFlashesPerCheck = 2;

// What the patched input calls report.
struct Desk {
    POINT cursor{400, 300};
    DWORD lastInput = 1;
    bool lockWorks = false;
    long locks = 0;
    long exits = 0;
};
Desk desk;

class SoakClock final : public Clock {
public:
    std::uint64_t now = 10'000'000;
    std::uint64_t NowMilliseconds() override { return now; }
    std::string DateTimeText() override { return real_.DateTimeText(); }

private:
    SystemClock real_;
};

// The real event log, with a count of the entries by id.
class CountingLog final : public EventLog {
public:
    std::map<std::int32_t, long> counts;
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override {
        ++counts[eventId];
        return real_.WriteEventLogEntry(text, entryType, eventId);
    }

private:
    WindowsEventLog real_;
};

void PatchCalls() {
    Api().GetCursorPos = [](LPPOINT point) -> BOOL {
        *point = desk.cursor;
        return TRUE;
    };
    Api().GetLastInputInfo = [](PLASTINPUTINFO info) -> BOOL {
        info->dwTime = desk.lastInput;
        return TRUE;
    };
    Api().LockWorkStation = []() -> BOOL {
        ++desk.locks;
        return desk.lockWorks ? TRUE : ::LockWorkStation();
    };
    Api().ExitWindowsEx = [](UINT, DWORD) -> BOOL {
        ++desk.exits;
        ::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    };
}

void Write(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

// Wine answers GetProcessHandleCount with 0 and GetGuiResources with 0 (a stub), so the
// soak also counts for itself. Handles: this process's entries in the system's handle
// list (NtQuerySystemInformation, SystemHandleInformation, which Wine implements).
struct SystemHandleEntry {
    USHORT UniqueProcessId;
    USHORT CreatorBackTraceIndex;
    UCHAR ObjectTypeIndex;
    UCHAR HandleAttributes;
    USHORT HandleValue;
    PVOID Object;
    ULONG GrantedAccess;
};
struct SystemHandleList {
    ULONG NumberOfHandles;
    SystemHandleEntry Handles[1];
};
constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);

long HandlesInSystemList() {
    static std::vector<unsigned char> buffer(1 << 20);
    ULONG length = 0;
    NTSTATUS status;
    while ((status = ::NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                                static_cast<ULONG>(buffer.size()), &length)) ==
           static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return -1;
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    const auto self = static_cast<USHORT>(::GetCurrentProcessId());
    long count = 0;
    for (ULONG i = 0; i < list->NumberOfHandles; ++i) {
        if (list->Handles[i].UniqueProcessId == self) ++count;
    }
    return count;
}

// GDI objects: used cells of the GDI handle table that the PEB points to (offset 0xF8 in
// a 64-bit PEB). Wine gives every process a table of its own, stock objects included;
// on Windows the table is shared, and GetGuiResources is the figure to read there.
struct GdiCell {
    void* kernelAddress;
    USHORT processId;
    USHORT count;
    USHORT upper;
    USHORT type;
    void* userAddress;
};
constexpr int kGdiCells = 0x10000;

long GdiTableCells() {
    PROCESS_BASIC_INFORMATION basic{};
    if (::NtQueryInformationProcess(::GetCurrentProcess(), ProcessBasicInformation, &basic,
                                    sizeof(basic), nullptr) != 0) {
        return -1;
    }
    const auto* peb = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
    const GdiCell* table = *reinterpret_cast<const GdiCell* const*>(peb + 0xF8);
    if (!table) return -1;
    long count = 0;
    for (int i = 0; i < kGdiCells; ++i) {
        if ((table[i].type & 0xFF) != 0) ++count;
    }
    return count;
}

// USER objects that this program makes: its windows, child controls included.
long ThreadWindows() {
    long count = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM counter) -> BOOL {
            auto& total = *reinterpret_cast<long*>(counter);
            ++total;
            ::EnumChildWindows(
                window,
                [](HWND, LPARAM inner) -> BOOL {
                    ++*reinterpret_cast<long*>(inner);
                    return TRUE;
                },
                counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// Appends " key=value" (no blank before the first).
template <typename Number>
void Field(std::string& line, const std::string& key, Number value) {
    if (!line.empty()) line += ' ';
    line += key;
    line += '=';
    line += std::to_string(value);
}

// Runs whatever is queued for this thread: paints, the flash timer's own messages.
void Pump() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

class Soak {
public:
    Soak() {
        settings_.ComputerName = "SOAK";
        settings_.TimeoutSeconds = kTimeoutSeconds;
        settings_.WarningSeconds = kWarningSeconds;
        settings_.TimeoutAction = "lock";
        settings_.WarningMessage = "Your workstation will be locked when the timer expires.";
    }

    bool Start() {
        guard_.emplace(settings_, sources_, GuardServices{clock_, log_, session_});
        if (const auto failure = guard_->Start(::GetModuleHandleW(nullptr), {})) {
            Write("start-up failed: " + failure->call + " " + std::to_string(failure->error) +
                  "\n");
            return false;
        }
        window_ = guard_->Window().Handle();
        return true;
    }

    // One cycle; false with a reason when it did not go as planned.
    bool Cycle(long number, std::string& problem) {
        // A log-off every second cycle: the settings change between two checks.
        settings_.TimeoutAction = number % 2 == 0 ? "lock" : "logout";
        desk.lockWorks = false;
        Activity();
        if (::IsWindowVisible(window_)) return Fail(problem, "visible after activity");
        const long actionsBefore = desk.locks + desk.exits;
        bool shown = false;
        for (int i = 0; i <= kTimeoutSeconds; ++i) {
            Check();
            if (::IsWindowVisible(window_)) {
                shown = true;
                for (int flash = 0; flash < kFlashesPerCheck; ++flash) {
                    ::SendMessageW(window_, WM_TIMER, tmrFlash, 0);
                    Pump();
                }
            }
        }
        if (!shown) return Fail(problem, "the warning did not show");
        if (desk.locks + desk.exits != actionsBefore + 1) return Fail(problem, "no action");
        if (!guard_->State().ActionFailed) return Fail(problem, "the action did not fail");
        if (number % 5 == 0) {
            // A minute on: the retry, which works every fiftieth cycle (a lock).
            desk.lockWorks = number % 50 == 0 && settings_.TimeoutAction == "lock";
            for (int i = 0; i < kActionRetrySeconds; ++i) Check();
            if (desk.locks + desk.exits != actionsBefore + 2) return Fail(problem, "no retry");
            Pump();
        }
        return true;
    }

    void Sample(long cycle) {
        const HANDLE self = ::GetCurrentProcess();
        DWORD handles = 0;
        ::GetProcessHandleCount(self, &handles);
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof(memory);
        ::K32GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                  sizeof(memory));
        std::string line;
        Field(line, "cycle", cycle);
        Field(line, "handles", handles);
        Field(line, "gdi", ::GetGuiResources(self, GR_GDIOBJECTS));
        Field(line, "user", ::GetGuiResources(self, GR_USEROBJECTS));
        Field(line, "gdi_peak", ::GetGuiResources(self, GR_GDIOBJECTS_PEAK));
        Field(line, "user_peak", ::GetGuiResources(self, GR_USEROBJECTS_PEAK));
        Field(line, "working_set_kib", memory.WorkingSetSize / 1024);
        Field(line, "private_kib", memory.PrivateUsage / 1024);
        Field(line, "handles_listed", HandlesInSystemList());
        Field(line, "gdi_cells", GdiTableCells());
        Field(line, "windows", ThreadWindows());
        Write(line + "\n");
    }

    std::string Summary() const {
        std::string text;
        Field(text, "locks", desk.locks);
        Field(text, "exits", desk.exits);
        Field(text, "checks", checks_);
        for (const auto& [id, count] : log_.counts) {
            Field(text, "entries_" + std::to_string(id), count);
        }
        return text;
    }

private:
    static bool Fail(std::string& problem, const char* what) {
        problem = what;
        return false;
    }
    void Check() {
        clock_.now += 1000;
        ++checks_;
        // The soak drives the checks on this thread, as the checks' thread would, and
        // serves the window as its thread does.
        guard_->Check();
        guard_->ServeWindow();
        Pump();
    }
    void Activity() {
        desk.cursor.x = desk.cursor.x >= 900 ? 400 : desk.cursor.x + 7;
        desk.lastInput = static_cast<DWORD>(clock_.now + 500);
        Check();
    }

    Settings settings_;
    SettingsSources sources_;
    SoakClock clock_;
    CountingLog log_;
    WindowsSession session_;
    std::optional<Guard> guard_;
    HWND window_ = nullptr;
    long checks_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const long cycles = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 5000;
    const long every = argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 250;
    if (cycles <= 0 || every <= 0) {
        Write("usage: soak.exe [CYCLES] [SAMPLE_EVERY]\n");
        return 2;
    }
    PatchCalls();
    Soak soak;
    if (!soak.Start()) return 1;
    soak.Sample(0);
    const ULONGLONG start = ::GetTickCount64();
    for (long cycle = 1; cycle <= cycles; ++cycle) {
        std::string problem;
        if (!soak.Cycle(cycle, problem)) {
            Write("cycle " + std::to_string(cycle) + " failed: " + problem + "\n");
            return 1;
        }
        if (cycle % every == 0) soak.Sample(cycle);
    }
    std::string done = "done";
    Field(done, "cycles", cycles);
    Field(done, "ms", ::GetTickCount64() - start);
    Write(done + " " + soak.Summary() + "\n");
    // A moment for the script to read the last sample's memory from /proc.
    ::Sleep(1000);
    return 0;
}
