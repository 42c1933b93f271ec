#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "settings/ChangeSettle.h"
#include "startup/MessageLoop.h"

namespace dozewarden::win32 {

// One registry key whose changes the watch reports: root and path.
struct WatchedKey {
    HKEY root;
    std::string subkey;
};

// Watches the keys settings come from (the guard: the user's key and both policy keys; the
// service: the computer policy key) with RegNotifyChangeKeyValue, so that a policy update takes effect while the program
// runs. Each key is watched by itself, never with its subtree; a key that does not exist
// yet is followed down its path: its nearest existing parent is watched for new subkeys,
// and each time one appears the watch moves one step closer. So a busy parent (programs
// write under HKEY_CURRENT_USER\Software many times a second) wakes nothing. Changes come
// in bursts: the watch reports once the keys have been quiet for the settle time, and at
// the latest the ceiling after the first change (SettleDelay). It waits on one event;
// nothing runs while nothing changes. A watch that cannot be set again is reported and
// tried again every few seconds.
class SettingsWatch final : public LoopWaiter {
public:
    static constexpr DWORD kSettleMs = static_cast<DWORD>(kSettleQuietMs);
    static constexpr DWORD kRearmRetryMs = 5000;

    SettingsWatch(std::vector<WatchedKey> keys, std::function<void()> onChanged,
                  std::function<void(const CallFailure&)> onRearmFailed = {});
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
    // Arms again after a notification or a failed arm; reports the first failure of a run.
    void Rearm(ULONGLONG now);

    std::vector<WatchedKey> keys_;
    std::function<void()> onChanged_;
    std::function<void(const CallFailure&)> onRearmFailed_;
    UniqueKernelHandle event_;
    std::vector<UniqueKey> opened_;
    // The burst of changes not yet reported: its first and latest change.
    std::optional<ULONGLONG> firstChangeAt_;
    ULONGLONG lastChangeAt_ = 0;
    // The next try after a failed arm, and whether that failure was reported.
    std::optional<ULONGLONG> rearmAt_;
    bool rearmReported_ = false;
};

}  // namespace dozewarden::win32
