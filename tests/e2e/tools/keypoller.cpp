// Console tool of the end-to-end tests: another program of the session that reads every
// key's state in a tight loop, as a hotkey or macro tool might, and so takes the keys'
// shared "pressed since the last query" bits before anyone else can see them.
//   keypoller MS INTERVAL_MS   query keys 1..255 every INTERVAL_MS for MS milliseconds
// Prints the number of rounds and the presses it took (bit 0 set); exit code 0, or 2
// on misuse.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        Write("usage: keypoller MS INTERVAL_MS\n");
        return 2;
    }
    const ULONGLONG duration = std::wcstoul(argv[1], nullptr, 10);
    const auto interval = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    const ULONGLONG start = ::GetTickCount64();
    unsigned long rounds = 0;
    unsigned long presses = 0;
    std::string keys;
    while (::GetTickCount64() - start < duration) {
        for (int key = 1; key <= 255; ++key) {
            if ((::GetAsyncKeyState(key) & 0x0001) != 0) {
                ++presses;
                if (keys.size() < 200) keys += std::to_string(key) + " ";
            }
        }
        ++rounds;
        ::Sleep(interval);
    }
    Write("rounds=" + std::to_string(rounds) + "\npresses=" + std::to_string(presses) +
          "\nkeys=" + keys + "\n");
    return 0;
}
