// Console tool of the end-to-end tests: plays the user, with SendInput.
//   injector tap KEY         press and release a key at once (KEY: a letter or digit,
//                            or a virtual-key code such as 0x10)
//   injector hold KEY MS     press a key, keep it down MS milliseconds, release it
//   injector wheel DELTA     turn the vertical wheel (120 is one notch, negative: towards the user)
//   injector hwheel DELTA    turn the horizontal wheel
//   injector move DX DY      move the mouse by DX, DY pixels
//   injector moveto X Y      move the mouse to the screen point X, Y (Wine keeps its own
//                            idea of where the pointer is, which a move from outside
//                            Wine, such as xdotool's, leaves behind; later input starts
//                            from it)
//   injector setcursor X Y   put the cursor at X, Y with SetCursorPos, as a software
//                            jiggler does (no input event at all)
//   injector wait MS         do nothing for MS milliseconds (a bystander process)
// Prints the cursor position before and after; exit code 0 on success, 1 when
// SendInput refused the input, 2 on misuse.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

void PrintCursor(const char* when) {
    POINT point{};
    ::GetCursorPos(&point);
    Write(std::string("cursor_") + when + "=" + std::to_string(point.x) + "," +
          std::to_string(point.y) + "\n");
}

long Number(const wchar_t* text) { return std::wcstol(text, nullptr, 0); }

// A single letter or digit names its own key; anything else is a virtual-key code.
WORD VirtualKey(const wchar_t* text) {
    if (text[0] != L'\0' && text[1] == L'\0' && std::iswalnum(static_cast<wint_t>(text[0]))) {
        return static_cast<WORD>(std::towupper(static_cast<wint_t>(text[0])));
    }
    return static_cast<WORD>(Number(text));
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT MouseInput(DWORD flags, LONG dx, LONG dy, DWORD data) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    return input;
}

bool Send(INPUT input) { return ::SendInput(1, &input, sizeof(input)) == 1; }

// A pixel coordinate in the 0..65535 scale of absolute moves, rounded up so that the
// system's conversion back (value * size / 65536, rounded down) gives the pixel again.
LONG Absolute(long pixel, int size) {
    return static_cast<LONG>((pixel * 65536L + size - 1) / size);
}

int Usage() {
    Write(
        "usage: injector tap KEY | hold KEY MS | wheel DELTA | hwheel DELTA | move DX DY | "
        "moveto X Y | setcursor X Y | wait MS\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::wstring_view command = argv[1];
    bool sent = true;
    PrintCursor("before");
    if (command == L"tap" && argc == 3) {
        const WORD key = VirtualKey(argv[2]);
        sent = Send(KeyInput(key, false)) && Send(KeyInput(key, true));
    } else if (command == L"hold" && argc == 4) {
        const WORD key = VirtualKey(argv[2]);
        sent = Send(KeyInput(key, false));
        ::Sleep(static_cast<DWORD>(Number(argv[3])));
        sent = Send(KeyInput(key, true)) && sent;
    } else if ((command == L"wheel" || command == L"hwheel") && argc == 3) {
        const DWORD flags = command == L"wheel" ? MOUSEEVENTF_WHEEL : MOUSEEVENTF_HWHEEL;
        sent = Send(MouseInput(flags, 0, 0, static_cast<DWORD>(Number(argv[2]))));
    } else if (command == L"move" && argc == 4) {
        sent = Send(MouseInput(MOUSEEVENTF_MOVE, Number(argv[2]), Number(argv[3]), 0));
    } else if (command == L"moveto" && argc == 4) {
        const LONG x = Absolute(Number(argv[2]), ::GetSystemMetrics(SM_CXSCREEN));
        const LONG y = Absolute(Number(argv[3]), ::GetSystemMetrics(SM_CYSCREEN));
        sent = Send(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y, 0));
    } else if (command == L"setcursor" && argc == 4) {
        sent = ::SetCursorPos(static_cast<int>(Number(argv[2])),
                              static_cast<int>(Number(argv[3]))) != 0;
    } else if (command == L"wait" && argc == 3) {
        ::Sleep(static_cast<DWORD>(Number(argv[2])));
    } else {
        return Usage();
    }
    PrintCursor("after");
    Write(std::string("sent=") + (sent ? "1" : "0") + "\n");
    return sent ? 0 : 1;
}
