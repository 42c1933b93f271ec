#include "settings/SettingsWatch.h"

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

}  // namespace

SettingsWatch::SettingsWatch(std::vector<WatchedKey> keys, std::function<void()> onChanged)
    : keys_(std::move(keys)), onChanged_(std::move(onChanged)), opened_(keys_.size()) {}

std::optional<CallFailure> SettingsWatch::Start() {
    event_ = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_) {
        const DWORD error = ::GetLastError();
        return CallFailure{"CreateEventW", error, SystemMessage(error)};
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
            call = "RegNotifyChangeKeyValue";
            status = Api().RegNotifyChangeKeyValue(
                opened_[i].Get(), TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                event_.Get(), TRUE);
        }
        if (status != ERROR_SUCCESS && !failure) {
            const auto error = static_cast<std::uint32_t>(status);
            failure = CallFailure{call, error, SystemMessage(error)};
        }
    }
    return failure;
}

void SettingsWatch::OnSignalled() {
    // A notification fires once; watch again before reading, so no change is missed.
    // A key that cannot be watched again was reported at start already, or will be
    // read at the next change of another key.
    (void)Arm();
    changedAt_ = ::GetTickCount64();
}

std::optional<DWORD> SettingsWatch::TimeoutMs() const {
    if (!changedAt_) return std::nullopt;
    const ULONGLONG quiet = ::GetTickCount64() - *changedAt_;
    return quiet >= kSettleMs ? 0 : static_cast<DWORD>(kSettleMs - quiet);
}

void SettingsWatch::OnTimeout() {
    changedAt_.reset();
    onChanged_();
}

}  // namespace dozewarden::win32
