#pragma once

#include <string>
#include <string_view>

#include "common/WindowsApi.h"
#include "settings/StoredSettings.h"

namespace dozewarden::win32 {

// Reads one value of root\subkey as text; "" when the key or value is missing,
// unreadable, of another type or longer than the limit. Opens for reading only.
std::string ReadRegistryValue(HKEY root, std::string_view subkey, std::string_view valueName);

// The program's settings key under HKEY_CURRENT_USER, opened anew for every value.
class RegistrySettingsReader final : public StoredValueReader {
public:
    std::string ReadValue(std::string_view valueName) override;
};

}  // namespace dozewarden::win32
