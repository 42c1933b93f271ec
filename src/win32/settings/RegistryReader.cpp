#include "settings/RegistryReader.h"

#include <array>
#include <cstdint>
#include <span>

#include "common/Handles.h"
#include "common/WideText.h"
#include "settings/RegistryData.h"

namespace dozewarden::win32 {

std::string ReadRegistryValue(HKEY root, std::string_view subkey, std::string_view valueName) {
    UniqueKey key;
    if (::RegOpenKeyExW(root, ToWide(subkey).c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) {
        return {};
    }
    // Values up to the limit (terminating NUL included) fit; longer ones fail with
    // ERROR_MORE_DATA and count as not set.
    std::array<wchar_t, kRegistryValueLimitUnits> buffer{};
    DWORD type = 0;
    DWORD size = sizeof(buffer);
    if (::RegQueryValueExW(key.Get(), ToWide(valueName).c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
        return {};
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                             size);
    return DecodeRegistryValue(type, data);
}

std::string RegistrySettingsReader::ReadValue(std::string_view valueName) {
    return ReadRegistryValue(HKEY_CURRENT_USER, kSettingsSubkey, valueName);
}

}  // namespace dozewarden::win32
