#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/LoopWaiter.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "settings/ChangeSettle.h"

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
// unwatched. The loop waits on each key's event itself (Waiters), so nothing runs, and no
// thread wakes, while nothing changes. A key that cannot be watched again is reported and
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

    // What the loop waits on, all of them: the watch itself for its moments (the settle
    // time and the retry) and each key's event. Valid once the watch is made.
    std::span<LoopWaiter* const> Waiters() const { return waiters_; }

    // The watch's own part: moments only.
    HANDLE Handle() const override { return nullptr; }
    void OnSignalled() override {}
    std::optional<DWORD> TimeoutMs() const override;
    void OnTimeout() override;

private:
    // One key and its own event, which the loop waits on.
    struct Key final : LoopWaiter {
        Key(SettingsWatch& owner, WatchedKey watched) : watch(owner), where(std::move(watched)) {}
        HANDLE Handle() const override { return event.Get(); }
        void OnSignalled() override { watch.OnKeyNotified(*this); }

        SettingsWatch& watch;
        WatchedKey where;
        UniqueKey opened;
        UniqueKernelHandle event;
        bool armed = false;
    };
    // Arms one key; the failure, if any.
    static std::optional<CallFailure> ArmKey(Key& key);
    // A key's notification came: it is armed again before the keys are read.
    void OnKeyNotified(Key& key);
    // Arms every key that is not armed; the first failure.
    std::optional<CallFailure> ArmUnarmed();
    // After an arm: a failure is reported once per run of them and tried again later;
    // once every key is armed the run is over.
    void NoteArmed(const std::optional<CallFailure>& failure, ULONGLONG now);

    std::vector<std::unique_ptr<Key>> keys_;
    std::vector<LoopWaiter*> waiters_;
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
