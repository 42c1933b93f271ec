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
    waiters_.push_back(this);
    for (WatchedKey& where : keys) {
        keys_.push_back(std::make_unique<Key>(*this, std::move(where)));
        waiters_.push_back(keys_.back().get());
    }
}

std::optional<CallFailure> SettingsWatch::Start() {
    // Every event first: the loop takes the objects it waits on once, when it starts.
    for (const auto& key : keys_) {
        key->event = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!key->event) return LastFailureOf("CreateEventW");
    }
    return ArmUnarmed();
}

std::optional<CallFailure> SettingsWatch::ArmKey(Key& key) {
    key.armed = false;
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

std::optional<CallFailure> SettingsWatch::ArmUnarmed() {
    std::optional<CallFailure> failure;
    for (const auto& key : keys_) {
        if (key->armed) continue;
        if (auto keyFailure = ArmKey(*key); keyFailure && !failure) failure = std::move(keyFailure);
    }
    return failure;
}

void SettingsWatch::NoteArmed(const std::optional<CallFailure>& failure, ULONGLONG now) {
    if (failure) {
        if (!rearmReported_ && onRearmFailed_) onRearmFailed_(*failure);
        rearmReported_ = true;
        // A try already due keeps its time.
        if (!rearmAt_ || *rearmAt_ <= now) rearmAt_ = now + kRearmRetryMs;
        return;
    }
    const bool allArmed = std::all_of(keys_.begin(), keys_.end(),
                                      [](const auto& key) { return key->armed; });
    if (allArmed) {
        rearmReported_ = false;
        rearmAt_.reset();
    }
}

void SettingsWatch::OnKeyNotified(Key& key) {
    // A notification fires once; the key is watched again before the keys are read, so no
    // change is missed. The other keys stay armed as they are.
    const ULONGLONG now = ::GetTickCount64();
    NoteArmed(ArmKey(key), now);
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
        NoteArmed(ArmUnarmed(), now);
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
