#pragma once

#include <optional>

#include "common/UniqueHandle.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "window/DeviceInput.h"

namespace dozewarden::win32 {

namespace detail {
inline void Unhook(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
}  // namespace detail
using UniqueHook = UniqueHandle<HHOOK, detail::Unhook>;

// Low-level keyboard and mouse hooks (WH_KEYBOARD_LL, WH_MOUSE_LL) that hand every key
// press, button press, move and wheel turn to a DeviceInput, marked as injected when
// Windows says a program sent it (LLKHF_INJECTED, LLMHF_INJECTED). Set only while
// IgnoreInjectedInput is on: every input of the session passes through them. The
// thread that installs them must pump messages; the hooks never hold an event up.
// One set per process.
class InputHooks {
public:
    InputHooks() = default;
    InputHooks(const InputHooks&) = delete;
    InputHooks& operator=(const InputHooks&) = delete;
    ~InputHooks();

    // Installs both hooks; on failure none is left and the failed call is returned.
    std::optional<CallFailure> Install(DeviceInput& input);
    bool Installed() const { return static_cast<bool>(keyboard_); }

private:
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) noexcept;

    UniqueHook keyboard_;
    UniqueHook mouse_;
};

}  // namespace dozewarden::win32
