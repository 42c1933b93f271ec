#include "window/InputHooks.h"

#include "common/Api.h"
#include "common/Handles.h"
#include "common/SystemMessage.h"

namespace dozewarden::win32 {
namespace {

// The hooks' procedures get no context of their own.
DeviceInput* target = nullptr;

CallFailure LastFailureOf(const char* call) {
    const DWORD error = ::GetLastError();
    return CallFailure{call, error, SystemMessage(error)};
}

void Unhook(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
using UniqueHook = UniqueHandle<HHOOK, Unhook>;
using UniqueEvent = UniqueHandle<HANDLE, detail::CloseKernelHandle>;

}  // namespace

InputHooks::~InputHooks() {
    if (thread_.joinable()) {
        ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    target = nullptr;
}

std::optional<CallFailure> InputHooks::Install(DeviceInput& input) {
    target = &input;
    const UniqueEvent ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready) {
        target = nullptr;
        return LastFailureOf("CreateEventW");
    }
    try {
        thread_ = std::thread(&InputHooks::Run, this, ready.Get());
    } catch (...) {
        target = nullptr;
        return CallFailure{"CreateThread", ERROR_NOT_ENOUGH_MEMORY,
                           SystemMessage(ERROR_NOT_ENOUGH_MEMORY)};
    }
    ::WaitForSingleObject(ready.Get(), INFINITE);
    if (failure_) {
        thread_.join();
        target = nullptr;
        return failure_;
    }
    return std::nullopt;
}

// The hooks' thread: sets them, says how that went, then pumps until told to end.
void InputHooks::Run(InputHooks* hooks, HANDLE ready) noexcept {
    hooks->threadId_ = ::GetCurrentThreadId();
    MSG message{};
    // Makes the thread's message queue, so that the WM_QUIT of the end cannot be lost.
    ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    UniqueHook keyboard(Api().SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardProc, instance, 0));
    UniqueHook mouse;
    if (!keyboard) {
        hooks->failure_ = LastFailureOf("SetWindowsHookExW");
    } else {
        mouse = UniqueHook(Api().SetWindowsHookExW(WH_MOUSE_LL, &MouseProc, instance, 0));
        if (!mouse) {
            hooks->failure_ = LastFailureOf("SetWindowsHookExW");
        }
    }
    const bool installed = !hooks->failure_;
    ::SetEvent(ready);
    if (!installed) {
        return;
    }
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
}

LRESULT CALLBACK InputHooks::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == HC_ACTION && target && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        target->Note({.kind = InputEvent::Kind::kKey,
                      .injected = (key.flags & LLKHF_INJECTED) != 0,
                      .tick = key.time,
                      .point = {}});
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK InputHooks::MouseProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == HC_ACTION && target) {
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
            target->Note({.kind = *kind,
                          .injected = (mouse.flags & LLMHF_INJECTED) != 0,
                          .tick = mouse.time,
                          .point = {mouse.pt.x, mouse.pt.y}});
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace dozewarden::win32
