#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "common/Handles.h"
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

UniqueWindow FloodWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FloodProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DozewardenFloodTest";
    EXPECT_TRUE(::RegisterClassExW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    return UniqueWindow(::CreateWindowExW(0, L"DozewardenFloodTest", L"", 0, 0, 0, 0, 0,
                                          HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr));
}

// A moment a given time from its start, and what it does then.
class Moment final : public LoopWaiter {
public:
    Moment(DWORD afterMs, std::function<void()> then)
        : due_(::GetTickCount64() + afterMs), then_(std::move(then)) {}
    HANDLE Handle() const override { return nullptr; }
    void OnSignalled() override {}
    std::optional<DWORD> TimeoutMs() const override {
        if (done_) return std::nullopt;
        const ULONGLONG now = ::GetTickCount64();
        return now >= due_ ? 0 : static_cast<DWORD>(due_ - now);
    }
    void OnTimeout() override {
        done_ = true;
        then_();
    }

private:
    ULONGLONG due_;
    std::function<void()> then_;
    bool done_ = false;
};

TEST(MessageLoop, AMomentComesThoughPostedMessagesNeverStop) {
    const UniqueWindow window = FloodWindow();
    ASSERT_TRUE(window);
    floodHandled = 0;
    floodStopped = false;
    int handledAtMoment = -1;
    Moment moment(0, [&] {
        handledAtMoment = floodHandled;
        floodStopped = true;
        ::PostQuitMessage(0);
    });
    ::PostMessageW(window.Get(), WM_APP, 0, 0);
    LoopWaiter* const waiters[] = {&moment};
    RunMessageLoop(waiters);
    EXPECT_GE(handledAtMoment, 0) << "the moment never came";
    EXPECT_LT(handledAtMoment, kFloodCap) << "it came only once the flood was over";
}

// The guard's window loop: WM_QUIT to a window and to the thread (what other programs
// can post) ends nothing, each is reported, and the end event alone ends the loop, also while
// posted messages never stop.
TEST(MessageLoop, TheWindowLoopEndsOnlyAtItsEndAndReportsEveryQuit) {
    const UniqueWindow window = FloodWindow();
    ASSERT_TRUE(window);
    const UniqueKernelHandle end(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(end);
    floodHandled = 0;
    floodStopped = false;
    int quits = 0;
    int moments = 0;
    // Three quits at once, then the flood for a while, then the end.
    Moment quit(0, [&] {
        ::PostMessageW(window.Get(), WM_QUIT, 3, 0);
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_QUIT, 4, 0);
        ::PostMessageW(window.Get(), WM_APP, 0, 0);
        ++moments;
    });
    Moment later(300, [&] {
        ++moments;
        ::SetEvent(end.Get());
    });
    LoopWaiter* const waiters[] = {&quit, &later};
    RunWindowLoop(waiters, {.end = end.Get(), .foreignQuit = [&] { ++quits; }});
    floodStopped = true;
    EXPECT_EQ(moments, 2) << "the loop ended before its end";
    EXPECT_EQ(quits, 2);
    EXPECT_GT(floodHandled, 0) << "the window got no messages";
    MSG left{};
    while (::PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The checks' loop reads no messages: a flood of them neither wakes nor holds it up, and
// only its end ends it.
TEST(MessageLoop, TheWaitLoopReadsNoMessagesAndEndsAtItsEnd) {
    const UniqueKernelHandle end(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(end);
    for (int i = 0; i < 1000; ++i) ::PostThreadMessageW(::GetCurrentThreadId(), WM_QUIT, 0, 0);
    int moments = 0;
    Moment first(0, [&] { ++moments; });
    Moment last(100, [&] {
        ++moments;
        ::SetEvent(end.Get());
    });
    LoopWaiter* const waiters[] = {&first, &last};
    EXPECT_EQ(RunWaitLoop(waiters, end.Get()), std::nullopt);
    EXPECT_EQ(moments, 2);
    MSG left{};
    EXPECT_TRUE(::PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "the loop took the thread's messages";
    while (::PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
}  // namespace dozewarden::win32
