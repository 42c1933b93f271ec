// Console tool of the end-to-end tests: finds dozewarden's warning window by its class
// and prints what it shows, one "key=value" line each:
//   found visible topmost title rect label1 status timer foreground computer last_input
//   [waited_ms]
// (foreground: the class of the foreground window, whoever owns it; last_input: the
// session's last-input tick and the tick count now, "TICK,NOW", empty when unreadable)
// With --wait CONDITION it polls until the condition holds or --timeout runs out:
//   present, absent, visible, hidden, topmost, all-visible and all-hidden (every
//   warning window, one per monitor), timer-change (the bottom line's text
//   differs from the one seen first), timer=TEXT and status=TEXT (exact texts).
// Exit code: 0 when the condition held (or none was asked), 1 on timeout, 2 on misuse.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The window's published names, stated here on their own (not taken from frmMain.h) so
// that a change to them shows as a failing test.
constexpr wchar_t kWindowClass[] = L"DozewardenWarning";
constexpr int kLabel1Id = 101;
constexpr int kStatusId = 102;
constexpr int kTimerId = 103;
constexpr DWORD kPollMs = 50;

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          size, nullptr, nullptr);
    return result;
}

// One line per value: control characters are written as escapes.
std::string OneLine(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '\r') {
            result += "\\r";
        } else if (c == '\n') {
            result += "\\n";
        } else {
            result += c;
        }
    }
    return result;
}

std::string TextOf(HWND window) {
    if (!window) {
        return {};
    }
    // Asked of the window itself, as accessibility tools do: GetWindowTextW would read
    // only the system's copy for another process's control, which a hidden label
    // leaves unwritten.
    std::wstring text(4096, L'\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                               SMTO_ABORTIFHUNG, 2000, &copied)) {
        copied = 0;
    }
    text.resize(static_cast<std::size_t>(copied));
    return ToUtf8(text);
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    const int length = window ? ::GetClassNameW(window, name, 256) : 0;
    return ToUtf8(std::wstring_view(name, static_cast<std::size_t>(length > 0 ? length : 0)));
}

std::string ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    return ::GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

std::string LastInput() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetLastInputInfo(&info)) {
        return {};
    }
    return std::to_string(info.dwTime) + "," + std::to_string(::GetTickCount());
}

struct Snapshot {
    bool found = false;
    bool visible = false;
    bool topmost = false;
    std::string title;
    RECT rect{};
    std::string label1;
    std::string status;
    std::string timer;
    std::string foreground;
    // Every warning window (one per monitor), topmost first.
    std::vector<HWND> all;
};

std::string RectText(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

bool IsVisible(HWND window) { return ::IsWindowVisible(window) != FALSE; }
bool IsTopmost(HWND window) {
    return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

Snapshot Take() {
    Snapshot shot;
    shot.foreground = ClassOf(::GetForegroundWindow());
    const HWND window = ::FindWindowW(kWindowClass, nullptr);
    if (!window) {
        return shot;
    }
    for (HWND next = window; next; next = ::FindWindowExW(nullptr, next, kWindowClass, nullptr)) {
        shot.all.push_back(next);
    }
    shot.found = true;
    shot.visible = ::IsWindowVisible(window) != FALSE;
    shot.topmost = (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    shot.title = TextOf(window);
    ::GetWindowRect(window, &shot.rect);
    shot.label1 = TextOf(::GetDlgItem(window, kLabel1Id));
    shot.status = TextOf(::GetDlgItem(window, kStatusId));
    shot.timer = TextOf(::GetDlgItem(window, kTimerId));
    return shot;
}

// Whether the condition holds for a snapshot; empty for a condition the probe does not know.
std::optional<bool> Holds(std::string_view condition, const Snapshot& shot, const Snapshot& first) {
    constexpr std::string_view kTimerIs = "timer=";
    constexpr std::string_view kStatusIs = "status=";
    if (condition == "present") return shot.found;
    if (condition == "absent") return !shot.found;
    if (condition == "visible") return shot.visible;
    if (condition == "hidden") return shot.found && !shot.visible;
    if (condition == "topmost") return shot.topmost;
    if (condition == "all-visible" || condition == "all-hidden") {
        const bool wanted = condition == "all-visible";
        bool all = shot.found;
        for (const HWND window : shot.all) all = all && IsVisible(window) == wanted;
        return all;
    }
    if (condition == "timer-change") return shot.found && shot.timer != first.timer;
    if (condition.starts_with(kTimerIs)) return shot.timer == condition.substr(kTimerIs.size());
    if (condition.starts_with(kStatusIs)) return shot.status == condition.substr(kStatusIs.size());
    return std::nullopt;
}

void Write(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

void Print(const Snapshot& shot) {
    std::string out;
    out += "found=" + std::to_string(shot.found) + "\n";
    out += "visible=" + std::to_string(shot.visible) + "\n";
    out += "topmost=" + std::to_string(shot.topmost) + "\n";
    out += "title=" + OneLine(shot.title) + "\n";
    out += "rect=" + RectText(shot.rect) + "\n";
    out += "label1=" + OneLine(shot.label1) + "\n";
    out += "status=" + OneLine(shot.status) + "\n";
    out += "timer=" + OneLine(shot.timer) + "\n";
    out += "foreground=" + shot.foreground + "\n";
    out += "computer=" + ComputerName() + "\n";
    out += "last_input=" + LastInput() + "\n";
    // Every warning: warnings=N, then per window (in the same order, separated by ";")
    // its rectangle, visibility, topmost state and bottom line.
    std::string rects, visible, topmost, timers;
    for (const HWND window : shot.all) {
        if (!rects.empty()) {
            for (std::string* list : {&rects, &visible, &topmost, &timers}) list->push_back(';');
        }
        RECT rect{};
        ::GetWindowRect(window, &rect);
        rects.append(RectText(rect));
        visible.append(std::to_string(IsVisible(window)));
        topmost.append(std::to_string(IsTopmost(window)));
        timers.append(OneLine(TextOf(::GetDlgItem(window, kTimerId))));
    }
    out += "warnings=" + std::to_string(shot.all.size()) + "\n";
    out += "warning_rects=" + rects + "\nwarning_visible=" + visible +
           "\nwarning_topmost=" + topmost + "\nwarning_timers=" + timers + "\n";
    Write(out);
}

int Usage() {
    Write(
        "usage: probe [--wait present|absent|visible|hidden|topmost|all-visible|all-hidden|"
        "timer-change|"
        "timer=TEXT|status=TEXT] [--timeout MS]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::string condition;
    DWORD timeoutMs = 10000;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument = argv[i];
        if (argument == L"--wait" && i + 1 < argc) {
            condition = ToUtf8(argv[++i]);
        } else if (argument == L"--timeout" && i + 1 < argc) {
            timeoutMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        } else {
            return Usage();
        }
    }
    const ULONGLONG start = ::GetTickCount64();
    const Snapshot first = Take();
    Snapshot shot = first;
    bool held = true;
    if (!condition.empty()) {
        const std::optional<bool> holds = Holds(condition, shot, first);
        if (!holds) {
            return Usage();
        }
        held = *holds;
    }
    while (!held && ::GetTickCount64() - start < timeoutMs) {
        ::Sleep(kPollMs);
        shot = Take();
        held = Holds(condition, shot, first).value_or(false);
    }
    Print(shot);
    if (!condition.empty()) {
        Write("waited_ms=" + std::to_string(::GetTickCount64() - start) + "\n");
        Write(std::string("condition=") + condition + (held ? " held\n" : " TIMED OUT\n"));
    }
    return held ? 0 : 1;
}
