#pragma once

#include <optional>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "idle/DeviceInput.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// Low-level keyboard and mouse hooks (WH_KEYBOARD_LL, WH_MOUSE_LL) that hand every key
// press, button press, move and wheel turn to a DeviceInput, marked as injected when
// Windows says a program sent it (LLKHF_INJECTED, LLMHF_INJECTED). Set only while
// IgnoreInjectedInput is on: every input of the session passes through them.
// They live on a thread of their own that does nothing but pump their messages:
// Windows holds every input up while a low-level hook runs, and from Windows 7 on
// removes a hook without a word once its thread is slow to answer (the guard notices
// that through HookWatch and sets them again). One set per process.
class InputHooks {
public:
    // How long the end waits for the thread; it only ever waits for its stop event.
    static constexpr DWORD kEndWaitMs = 1000;

    InputHooks() = default;
    InputHooks(const InputHooks&) = delete;
    InputHooks& operator=(const InputHooks&) = delete;
    // Ends the thread, which removes the hooks; waits at most kEndWaitMs for it.
    ~InputHooks();

    // Starts the thread and sets both hooks there; on failure none is left and the
    // failed call is returned.
    std::optional<CallFailure> Install(DeviceInput& input);
    bool Installed() const { return static_cast<bool>(thread_); }

private:
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) noexcept;
    static DWORD WINAPI Run(void* hooks) noexcept;

    UniqueKernelHandle stop_;
    UniqueKernelHandle ready_;
    UniqueKernelHandle thread_;
    std::optional<CallFailure> failure_;
    // The desktop of the thread that installs the hooks (the window's): the hooks' thread
    // sets it before its hooks, since low-level hooks see only their own desktop's input.
    HDESK desktop_ = nullptr;
};

}  // namespace dozewarden::win32
