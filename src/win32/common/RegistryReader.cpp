#include "common/RegistryReader.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/Api.h"
#include "common/Handles.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "settings/RegistryData.h"

namespace dozewarden::win32 {

namespace {

// Opens root\subkey for reading; a failure other than a missing key goes to keyFailure.
UniqueKey OpenForReading(HKEY root, std::string_view subkey,
                         std::optional<CallFailure>& keyFailure) {
    UniqueKey key;
    if (const LSTATUS status = Api().RegOpenKeyExW(root, ToWide(subkey).c_str(), 0, KEY_READ,
                                                   key.Put());
        status != ERROR_SUCCESS) {
        if (status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND) {
            const auto error = static_cast<std::uint32_t>(status);
            keyFailure = FailureOf("RegOpenKeyExW", error);
        }
        return {};
    }
    return key;
}

}  // namespace

RegistryListRead ReadRegistryList(HKEY root, std::string_view subkey, std::string_view valueName) {
    RegistryListRead read;
    const UniqueKey key = OpenForReading(root, subkey, read.keyFailure);
    if (!key) return read;
    // One query into a buffer of the limit: a longer value fails with ERROR_MORE_DATA and
    // counts as not set, so no size asked first can change before the data are read.
    std::vector<wchar_t> buffer(kRegistryListLimitUnits);
    DWORD type = 0;
    auto size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = Api().RegQueryValueExW(key.Get(), ToWide(valueName).c_str(), nullptr,
                                                  &type, reinterpret_cast<BYTE*>(buffer.data()),
                                                  &size);
    if (status == ERROR_MORE_DATA ||
        (status == ERROR_SUCCESS && size > buffer.size() * sizeof(wchar_t))) {
        read.fault = StoredFault::kTooLong;
        return read;
    }
    if (status != ERROR_SUCCESS) return read;
    if (type != REG_MULTI_SZ && type != REG_SZ) {
        read.fault = StoredFault::kWrongType;
        read.type = type;
        return read;
    }
    read.entries = DecodeRegistryList(
        type, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                            size));
    return read;
}

RegistryRead ReadRegistryValue(HKEY root, std::string_view subkey, std::string_view valueName) {
    RegistryRead read;
    const UniqueKey key = OpenForReading(root, subkey, read.keyFailure);
    if (!key) return read;
    // Values up to the limit (terminating NUL included) fit; longer ones fail with
    // ERROR_MORE_DATA and count as not set, as does any other failed query.
    std::array<wchar_t, kRegistryValueLimitUnits> buffer{};
    DWORD type = 0;
    DWORD size = sizeof(buffer);
    const LSTATUS status = Api().RegQueryValueExW(key.Get(), ToWide(valueName).c_str(), nullptr,
                                                  &type, reinterpret_cast<BYTE*>(buffer.data()),
                                                  &size);
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && size > sizeof(buffer))) {
        read.fault = StoredFault::kTooLong;
        return read;
    }
    if (status != ERROR_SUCCESS) return read;
    if (type != REG_SZ && type != REG_DWORD) {
        read.fault = StoredFault::kWrongType;
        read.type = type;
        return read;
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                             size);
    read.text = DecodeRegistryValue(type, data);
    return read;
}

RegistrySettingsReader::RegistrySettingsReader()
    : RegistrySettingsReader(HKEY_CURRENT_USER, std::string(kSettingsSubkey)) {}

RegistrySettingsReader::RegistrySettingsReader(HKEY root, std::string subkey)
    : root_(root), subkey_(std::move(subkey)) {}

std::string RegistrySettingsReader::KeyPath() const {
    return std::string(root_ == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") +
           "\\" + subkey_;
}

std::string RegistrySettingsReader::ReadValue(std::string_view valueName) {
    RegistryRead read = ReadRegistryValue(root_, subkey_, valueName);
    if (read.keyFailure && !keyFailure_) {
        keyFailure_ = std::move(read.keyFailure);
    }
    return std::move(read.text);
}

std::vector<std::string> RegistrySettingsReader::ReadList(std::string_view valueName) {
    return std::move(ReadCheckedList(valueName).entries);
}

StoredText RegistrySettingsReader::ReadCheckedValue(std::string_view valueName) {
    RegistryRead read = ReadRegistryValue(root_, subkey_, valueName);
    if (read.keyFailure && !keyFailure_) {
        keyFailure_ = std::move(read.keyFailure);
    }
    return {std::move(read.text), read.fault, read.type};
}

StoredList RegistrySettingsReader::ReadCheckedList(std::string_view valueName) {
    RegistryListRead read = ReadRegistryList(root_, subkey_, valueName);
    if (read.keyFailure && !keyFailure_) {
        keyFailure_ = std::move(read.keyFailure);
    }
    return {std::move(read.entries), read.fault, read.type};
}

}  // namespace dozewarden::win32
