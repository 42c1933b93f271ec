// Memory baseline: a hidden window and its message loop, nothing else.
#include "HiddenWindow.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const OwnedWindow window = CreateHiddenWindow(instance, L"bare-window", &::DefWindowProcW);
    if (!window) {
        return 1;
    }
    return RunMessageLoop();
}
