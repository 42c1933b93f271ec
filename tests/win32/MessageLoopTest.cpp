#include <gtest/gtest.h>

#include "common/Handles.h"
#include "startup/CheckBackstop.h"
#include "startup/MessageLoop.h"

namespace dozewarden::win32 {
namespace {

// A window that posts itself a new message for each one it gets, until told to stop or
// until the cap: the queue is never empty in between, as under another program's flood.
constexpr int kFloodCap = 1'000'000;
int floodHandled = 0;
bool floodStopped = false;

LRESULT CALLBACK FloodProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        ++floodHandled;
        if (!floodStopped && floodHandled < kFloodCap) ::PostMessageW(window, WM_APP, 0, 0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(MessageLoop, AMomentComesThoughPostedMessagesNeverStop) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FloodProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DozewardenFloodTest";
    ASSERT_TRUE(::RegisterClassExW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    UniqueWindow window(::CreateWindowExW(0, L"DozewardenFloodTest", L"", 0, 0, 0, 0, 0,
                                          HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr));
    ASSERT_TRUE(window);

    floodHandled = 0;
    floodStopped = false;
    int handledAtCheck = -1;
    // The guard's backstop, due a moment after the flood begins.
    CheckBackstop backstop([&] {
        handledAtCheck = floodHandled;
        floodStopped = true;
        ::PostQuitMessage(0);
    });
    backstop.Expect(0);
    ::PostMessageW(window.Get(), WM_APP, 0, 0);
    LoopWaiter* const waiters[] = {&backstop};
    RunMessageLoop(waiters);
    EXPECT_GE(handledAtCheck, 0) << "the backstop never came";
    EXPECT_LT(handledAtCheck, kFloodCap) << "it came only once the flood was over";
}

}  // namespace
}  // namespace dozewarden::win32
