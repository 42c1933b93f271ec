// CPU baseline: a hidden window whose 1000 ms timer asks for the last-input time and the
// cursor position once per tick. Built with SCAN_ALL_KEYS it also reads all 256 key
// states on every tick, which shows what an unconditional key scan costs.
#include "HiddenWindow.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollIntervalMs = 1000;

// Results are kept so that every call's answer is used.
volatile DWORD lastInputTick;
volatile LONG cursorSum;
volatile int keysPressed;

void Poll() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof(info);
    if (::GetLastInputInfo(&info)) {
        lastInputTick = info.dwTime;
    }
    POINT cursor{};
    if (::GetCursorPos(&cursor)) {
        cursorSum = cursor.x + cursor.y;
    }
#ifdef SCAN_ALL_KEYS
    int pressed = 0;
    for (int virtualKey = 1; virtualKey <= 256; ++virtualKey) {
        pressed += (::GetAsyncKeyState(virtualKey) & 1) != 0 ? 1 : 0;
    }
    keysPressed = pressed;
#endif
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kPollTimer) {
        Poll();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The timer lives as long as its window.
class PollTimer {
public:
    explicit PollTimer(HWND window)
        : window_(window), id_(::SetTimer(window, kPollTimer, kPollIntervalMs, nullptr)) {}
    ~PollTimer() {
        if (id_ != 0) {
            ::KillTimer(window_, id_);
        }
    }
    PollTimer(const PollTimer&) = delete;
    PollTimer& operator=(const PollTimer&) = delete;
    explicit operator bool() const { return id_ != 0; }

private:
    HWND window_;
    UINT_PTR id_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const OwnedWindow window = CreateHiddenWindow(instance, L"bare-poll", &WindowProc);
    if (!window) {
        return 1;
    }
    const PollTimer timer(window.Get());
    if (!timer) {
        return 1;
    }
    return RunMessageLoop();
}
