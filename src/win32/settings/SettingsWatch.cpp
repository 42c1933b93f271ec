#include "settings/SettingsWatch.h"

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
    : keys_(std::move(keys)),
      onChanged_(std::move(onChanged)),
      onRearmFailed_(std::move(onRearmFailed)),
      opened_(keys_.size()) {}

std::optional<CallFailure> SettingsWatch::Start() {
    event_ = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_) {
        return LastFailureOf("CreateEventW");
    }
    return Arm();
}

std::optional<CallFailure> SettingsWatch::Arm() {
    std::optional<CallFailure> failure;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // Opened afresh each time: the key watched may have been created or deleted.
        LSTATUS status = OpenNearest(keys_[i].root, keys_[i].subkey, opened_[i]);
        const char* call = "RegOpenKeyExW";
        if (status == ERROR_SUCCESS) {
            // The key alone: its values (and, for a parent, a new subkey on the path).
            call = "RegNotifyChangeKeyValue";
            status = Api().RegNotifyChangeKeyValue(
                opened_[i].Get(), FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                event_.Get(), TRUE);
        }
        if (status != ERROR_SUCCESS && !failure) {
            failure = FailureOf(call, static_cast<std::uint32_t>(status));
        }
    }
    return failure;
}

void SettingsWatch::Rearm(ULONGLONG now) {
    if (const auto failure = Arm()) {
        if (!rearmReported_ && onRearmFailed_) {
            onRearmFailed_(*failure);
        }
        rearmReported_ = true;
        rearmAt_ = now + kRearmRetryMs;
        return;
    }
    rearmReported_ = false;
    rearmAt_.reset();
}

void SettingsWatch::OnSignalled() {
    // A notification fires once; watch again before reading, so no change is missed.
    const ULONGLONG now = ::GetTickCount64();
    Rearm(now);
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
        Rearm(now);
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
