#include "window/InputHooks.h"

#include "common/Api.h"
#include "common/SystemMessage.h"

namespace dozewarden::win32 {
namespace {

// The hooks' procedures get no context of their own.
DeviceInput* target = nullptr;

CallFailure LastFailureOf(const char* call) {
    const DWORD error = ::GetLastError();
    return CallFailure{call, error, SystemMessage(error)};
}

}  // namespace

InputHooks::~InputHooks() {
    keyboard_.Reset();
    mouse_.Reset();
    target = nullptr;
}

std::optional<CallFailure> InputHooks::Install(DeviceInput& input) {
    target = &input;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    keyboard_ = UniqueHook(Api().SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardProc, instance, 0));
    if (!keyboard_) {
        target = nullptr;
        return LastFailureOf("SetWindowsHookExW");
    }
    mouse_ = UniqueHook(Api().SetWindowsHookExW(WH_MOUSE_LL, &MouseProc, instance, 0));
    if (!mouse_) {
        const CallFailure failure = LastFailureOf("SetWindowsHookExW");
        keyboard_.Reset();
        target = nullptr;
        return failure;
    }
    return std::nullopt;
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
