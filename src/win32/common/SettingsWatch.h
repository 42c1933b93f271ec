#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
// the latest the ceiling after the first change (SettleDelay).
// Each key has an event of its own, and only a key whose notification came is armed
// again: arming a key clears the event it is given, so keys that shared one would lose a
// change that came to one key while another was armed, and the first key would stay
// unwatched. A thread-pool wait on each key's event passes its notification on to the one
// event the loop waits on; nothing runs while nothing changes. A key that cannot be watched
// again is reported and tried again every few seconds.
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
    // One key, its own event and the pool's wait that passes the event on to the loop's.
    struct Key {
        WatchedKey where;
        HANDLE loopEvent = nullptr;
        // Destroyed from the last up: the wait first, so no callback runs once the rest goes.
        UniqueKey opened;
        UniqueKernelHandle event;
        UniquePoolWait wait;
        std::atomic<bool> notified = false;  // set by the pool's callback
        bool armed = false;
    };
    static void CALLBACK OnKeyNotified(void* context, BOOLEAN timedOut);
    // Arms one key (its event and wait first, if they are missing); the failure, if any.
    static std::optional<CallFailure> ArmKey(Key& key);
    // Arms every key whose notification came (notified) or that is not armed (all); the
    // first failure. Sets changed when a notification had come.
    std::optional<CallFailure> Arm(bool all, bool& changed);
    // Arms again after a notification or a failed arm; reports the first failure of a run.
    // True when a key's notification had come.
    bool Rearm(bool all, ULONGLONG now);

    // Declared before the keys: it outlives their waits, whose callbacks set it.
    UniqueKernelHandle event_;
    std::vector<std::unique_ptr<Key>> keys_;
    std::function<void()> onChanged_;
    std::function<void(const CallFailure&)> onRearmFailed_;
    // The burst of changes not yet reported: its first and latest change.
    std::optional<ULONGLONG> firstChangeAt_;
    ULONGLONG lastChangeAt_ = 0;
    // The next try after a failed arm, and whether that failure was reported.
    std::optional<ULONGLONG> rearmAt_;
    bool rearmReported_ = false;
};

}  // namespace dozewarden::win32
