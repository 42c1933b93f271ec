#include "window/InputHooks.h"

#include <atomic>

#include "common/Api.h"
#include "common/SystemMessage.h"

namespace dozewarden::win32 {
namespace {

// The hooks' procedures get no context of their own.
std::atomic<DeviceInput*> target = nullptr;

void Unhook(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
using UniqueHook = UniqueHandle<HHOOK, Unhook>;

}  // namespace

InputHooks::~InputHooks() {
    if (thread_) {
        // The thread waits for the stop event besides its messages: no message has to be
        // posted, which could fail, for it to end.
        ::SetEvent(stop_.Get());
        (void)::WaitForSingleObject(thread_.Get(), kEndWaitMs);
    }
    target = nullptr;
}

std::optional<CallFailure> InputHooks::Install(DeviceInput& input) {
    stop_ = UniqueKernelHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ready_ = UniqueKernelHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_ || !ready_) {
        return LastFailureOf("CreateEventW");
    }
    // A handle the system keeps for the thread: not to be closed.
    desktop_ = ::GetThreadDesktop(::GetCurrentThreadId());
    if (!desktop_) {
        return LastFailureOf("GetThreadDesktop");
    }
    target = &input;
    thread_ = UniqueKernelHandle(::CreateThread(nullptr, 0, &InputHooks::Run, this, 0, nullptr));
    if (!thread_) {
        target = nullptr;
        return LastFailureOf("CreateThread");
    }
    // The thread sets ready once its hooks are set or have failed, or it ended.
    const HANDLE started[] = {ready_.Get(), thread_.Get()};
    (void)::WaitForMultipleObjects(2, started, FALSE, INFINITE);
    if (failure_) {
        (void)::WaitForSingleObject(thread_.Get(), kEndWaitMs);
        thread_.Reset();
        target = nullptr;
        return failure_;
    }
    return std::nullopt;
}

// The hooks' thread: sets them, says how that went, then pumps until told to end.
DWORD WINAPI InputHooks::Run(void* context) noexcept {
    auto* const hooks = static_cast<InputHooks*>(context);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // A new thread starts on the process's first desktop, which need not be the window's:
    // under Wine a process that the service starts on the user's desktop keeps the
    // service's own (invisible) desktop for every thread but its first, and hooks set
    // there see none of the user's input.
    UniqueHook keyboard;
    UniqueHook mouse;
    if (!Api().SetThreadDesktop(hooks->desktop_)) {
        hooks->failure_ = LastFailureOf("SetThreadDesktop");
    } else {
        keyboard = UniqueHook(Api().SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardProc, instance, 0));
        if (keyboard) {
            mouse = UniqueHook(Api().SetWindowsHookExW(WH_MOUSE_LL, &MouseProc, instance, 0));
        }
        if (!keyboard || !mouse) {
            hooks->failure_ = LastFailureOf("SetWindowsHookExW");
        }
    }
    const bool installed = !hooks->failure_;
    const HANDLE stop = hooks->stop_.Get();
    ::SetEvent(hooks->ready_.Get());
    if (!installed) {
        return 0;
    }
    // The hooks are called from this thread's message wait; it ends with the stop event
    // alone, whatever else arrives.
    while (true) {
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &stop, INFINITE, QS_ALLINPUT,
                                                         MWMO_INPUTAVAILABLE);
        if (woke != WAIT_OBJECT_0 + 1) {
            return 0;  // stopped, or the wait failed
        }
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Only the stop event ends the thread: another program can post WM_QUIT to
            // any thread of the session, and the hooks would be gone until HookWatch
            // noticed.
            if (message.message == WM_QUIT) continue;
            ::DispatchMessageW(&message);
        }
    }
}

LRESULT CALLBACK InputHooks::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    DeviceInput* const input = target.load();
    if (code == HC_ACTION && input && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        input->Note({.kind = InputEvent::Kind::kKey,
                     .injected = (key.flags & LLKHF_INJECTED) != 0,
                     .tick = key.time,
                     .point = {}});
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK InputHooks::MouseProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    DeviceInput* const input = target.load();
    if (code == HC_ACTION && input) {
        std::optional<InputEvent::Kind> kind;
        switch (wParam) {
            case WM_MOUSEMOVE:
                kind = InputEvent::Kind::kMove;
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
                kind = InputEvent::Kind::kButton;
                break;
            case WM_MOUSEWHEEL:
            case WM_MOUSEHWHEEL:
                kind = InputEvent::Kind::kWheel;
                break;
            default:
                break;
        }
        if (kind) {
            const auto& mouse = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
            input->Note({.kind = *kind,
                         .injected = (mouse.flags & LLMHF_INJECTED) != 0,
                         .tick = mouse.time,
                         .point = {mouse.pt.x, mouse.pt.y}});
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace dozewarden::win32
