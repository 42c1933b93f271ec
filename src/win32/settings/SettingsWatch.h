#pragma once

#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "startup/MessageLoop.h"

namespace dozewarden::win32 {

// One registry key whose changes the watch reports: root and path.
struct WatchedKey {
    HKEY root;
    std::string subkey;
};

// Watches the keys settings come from (the guard: the user's key and both policy keys; the
// service: the computer policy key) with RegNotifyChangeKeyValue, so that a policy update takes effect while the program
// runs. A key that does not exist yet is watched through its nearest existing parent,
// with its subtree, so that its creation is seen too. Changes come in bursts (a policy
// update rewrites every value): the watch reports once the keys have been quiet for the
// settle time. It waits on one event; nothing runs while nothing changes.
class SettingsWatch final : public LoopWaiter {
public:
    static constexpr DWORD kSettleMs = 1000;

    SettingsWatch(std::vector<WatchedKey> keys, std::function<void()> onChanged);
    SettingsWatch(const SettingsWatch&) = delete;
    SettingsWatch& operator=(const SettingsWatch&) = delete;

    // Arms the watch; the failure of a key that could not be watched, if any (the others
    // are watched all the same).
    std::optional<CallFailure> Start();

    HANDLE Handle() const override { return event_.Get(); }
    void OnSignalled() override;
    std::optional<DWORD> TimeoutMs() const override;
    void OnTimeout() override;

private:
    std::optional<CallFailure> Arm();

    std::vector<WatchedKey> keys_;
    std::function<void()> onChanged_;
    UniqueKernelHandle event_;
    std::vector<UniqueKey> opened_;
    std::optional<ULONGLONG> changedAt_;  // the last change not yet reported
};

}  // namespace dozewarden::win32
