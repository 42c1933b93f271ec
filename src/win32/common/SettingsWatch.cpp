#include "common/SettingsWatch.h"

#include <algorithm>
#include <utility>

#include "common/Api.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"

namespace dozewarden::win32 {

namespace {

// Opens subkey, or the nearest of its parents that exists, for notification.
LSTATUS OpenNearest(HKEY root, std::string subkey, UniqueKey& key) {
    while (true) {
        const LSTATUS status =
            Api().RegOpenKeyExW(root, ToWide(subkey).c_str(), 0, KEY_NOTIFY, key.Put());
        if (status != ERROR_FILE_NOT_FOUND || subkey.empty()) return status;
        const std::size_t slash = subkey.rfind('\\');
        subkey = slash == std::string::npos ? std::string() : subkey.substr(0, slash);
    }
}

DWORD MillisecondsUntil(ULONGLONG due, ULONGLONG now) {
    return due > now ? static_cast<DWORD>(due - now) : 0;
}

}  // namespace

SettingsWatch::SettingsWatch(std::vector<WatchedKey> keys, std::function<void()> onChanged,
                             std::function<void(const CallFailure&)> onRearmFailed)
    : onChanged_(std::move(onChanged)), onRearmFailed_(std::move(onRearmFailed)) {
    for (WatchedKey& where : keys) {
        keys_.push_back(std::make_unique<Key>());
        keys_.back()->where = std::move(where);
    }
}

std::optional<CallFailure> SettingsWatch::Start() {
    event_ = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_) {
        return LastFailureOf("CreateEventW");
    }
    for (const auto& key : keys_) key->loopEvent = event_.Get();
    bool changed = false;
    return Arm(true, changed);
}

void CALLBACK SettingsWatch::OnKeyNotified(void* context, BOOLEAN) {
    auto* key = static_cast<Key*>(context);
    key->notified = true;
    ::SetEvent(key->loopEvent);
}

std::optional<CallFailure> SettingsWatch::ArmKey(Key& key) {
    key.armed = false;
    if (!key.event) {
        key.event = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!key.event) return LastFailureOf("CreateEventW");
    }
    if (!key.wait) {
        // Not once only: the key's event is set again at each notification.
        if (!::RegisterWaitForSingleObject(key.wait.Put(), key.event.Get(), &OnKeyNotified, &key,
                                           INFINITE, WT_EXECUTEDEFAULT)) {
            const auto failure = LastFailureOf("RegisterWaitForSingleObject");
            (void)key.wait.Release();  // no wait to cancel
            return failure;
        }
    }
    // Opened afresh each time: the key watched may have been created or deleted. Its
    // notification came (or it was never armed), so closing the old handle cancels nothing.
    LSTATUS status = OpenNearest(key.where.root, key.where.subkey, key.opened);
    if (status != ERROR_SUCCESS) {
        return FailureOf("RegOpenKeyExW", static_cast<std::uint32_t>(status));
    }
    // The key alone: its values (and, for a parent, a new subkey on the path).
    status = Api().RegNotifyChangeKeyValue(key.opened.Get(), FALSE,
                                           REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                           key.event.Get(), TRUE);
    if (status != ERROR_SUCCESS) {
        return FailureOf("RegNotifyChangeKeyValue", static_cast<std::uint32_t>(status));
    }
    key.armed = true;
    return std::nullopt;
}

std::optional<CallFailure> SettingsWatch::Arm(bool all, bool& changed) {
    std::optional<CallFailure> failure;
    for (const auto& key : keys_) {
        // Taken before the key is armed again: a notification after this is a new one.
        const bool notified = key->notified.exchange(false);
        changed = changed || notified;
        if (!notified && !(all && !key->armed)) continue;
        if (auto keyFailure = ArmKey(*key); keyFailure && !failure) failure = std::move(keyFailure);
    }
    return failure;
}

bool SettingsWatch::Rearm(bool all, ULONGLONG now) {
    bool changed = false;
    if (const auto failure = Arm(all, changed)) {
        if (!rearmReported_ && onRearmFailed_) {
            onRearmFailed_(*failure);
        }
        rearmReported_ = true;
        // A try already due keeps its time.
        if (!rearmAt_ || *rearmAt_ <= now) rearmAt_ = now + kRearmRetryMs;
        return changed;
    }
    // Every key is armed again only when the ones that failed are among those just armed.
    const bool allArmed = std::all_of(keys_.begin(), keys_.end(),
                                      [](const auto& key) { return key->armed; });
    if (allArmed) {
        rearmReported_ = false;
        rearmAt_.reset();
    }
    return changed;
}

void SettingsWatch::OnSignalled() {
    // A notification fires once; the key is watched again before the keys are read, so no
    // change is missed.
    const ULONGLONG now = ::GetTickCount64();
    if (!Rearm(false, now)) return;
    if (!firstChangeAt_) firstChangeAt_ = now;
    lastChangeAt_ = now;
}

std::optional<DWORD> SettingsWatch::TimeoutMs() const {
    const ULONGLONG now = ::GetTickCount64();
    std::optional<DWORD> timeout;
    if (firstChangeAt_) {
        timeout = static_cast<DWORD>(SettleDelay(*firstChangeAt_, lastChangeAt_, now));
    }
    if (rearmAt_) {
        const DWORD retry = MillisecondsUntil(*rearmAt_, now);
        timeout = timeout ? std::min(*timeout, retry) : retry;
    }
    return timeout;
}

void SettingsWatch::OnTimeout() {
    const ULONGLONG now = ::GetTickCount64();
    if (rearmAt_ && *rearmAt_ <= now) {
        Rearm(true, now);
        // While a key went unwatched its changes were missed: read them all.
        if (!rearmAt_ && !firstChangeAt_) {
            firstChangeAt_ = lastChangeAt_ = now;
        }
    }
    if (firstChangeAt_ && SettleDelay(*firstChangeAt_, lastChangeAt_, now) == 0) {
        firstChangeAt_.reset();
        onChanged_();
    }
}

}  // namespace dozewarden::win32
