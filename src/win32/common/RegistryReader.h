#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "settings/SettingsLayers.h"

namespace dozewarden::win32 {

// How one value read went: its text ("" when missing, unreadable, of another type or
// longer than the limit), and the failure to open the key when the key exists but
// cannot be read (a missing key is no failure).
struct RegistryRead {
    std::string text;
    std::optional<CallFailure> keyFailure;
    // A value that is there but longer than the limit or of a type other than REG_SZ and
    // REG_DWORD (then type is its type).
    StoredFault fault = StoredFault::kNone;
    std::uint32_t type = 0;
};

// Reads one value of root\subkey as text. Opens for reading only.
RegistryRead ReadRegistryValue(HKEY root, std::string_view subkey, std::string_view valueName);

// How one list value read went: its entries (none when missing, unreadable, of a type
// other than REG_MULTI_SZ or REG_SZ, or longer than the list limit), and the failure to
// open the key as above.
struct RegistryListRead {
    std::vector<std::string> entries;
    std::optional<CallFailure> keyFailure;
    // As for RegistryRead, with REG_MULTI_SZ and REG_SZ the types of a list.
    StoredFault fault = StoredFault::kNone;
    std::uint32_t type = 0;
};
RegistryListRead ReadRegistryList(HKEY root, std::string_view subkey, std::string_view valueName);

// A settings key, opened anew for every value. It remembers the first failure to open
// a key that exists, so that start-up can report settings it could not read.
class RegistrySettingsReader final : public StoredLayer {
public:
    // The program's own key, software\tallowmere\dzw under HKEY_CURRENT_USER.
    RegistrySettingsReader();
    RegistrySettingsReader(HKEY root, std::string subkey);

    std::string ReadValue(std::string_view valueName) override;
    std::vector<std::string> ReadList(std::string_view valueName) override;
    StoredText ReadCheckedValue(std::string_view valueName) override;
    StoredList ReadCheckedList(std::string_view valueName) override;

    const std::string& Subkey() const { return subkey_; }
    std::string KeyPath() const override;
    std::optional<CallFailure> KeyFailure() const override { return keyFailure_; }

private:
    HKEY root_;
    std::string subkey_;
    std::optional<CallFailure> keyFailure_;
};

}  // namespace dozewarden::win32
