#include "settings/RegistryData.h"

#include <cstddef>
#include <string>
#include <utility>

#include "text/Text.h"

namespace dozewarden {

namespace {

// REG_SZ data: UTF-16LE up to the first NUL unit (a trailing odd byte is no unit).
// Cutting at the first NUL also drops the terminating one, and keeps a value with
// an embedded NUL from carrying it into the settings.
std::string DecodeString(std::span<const std::uint8_t> data) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == u'\0') break;
        text.push_back(unit);
    }
    return Utf16ToUtf8(text);
}

// REG_DWORD data: "&h" and the bytes in upper-case hex, most significant first,
// leaving out the most significant byte when it is zero: 300 reads "&h00012C".
std::string DecodeDword(std::span<const std::uint8_t> data) {
    if (data.back() == 0) data = data.first(data.size() - 1);
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string text = "&h";
    for (auto byte = data.rbegin(); byte != data.rend(); ++byte) {
        text += kHexDigits[*byte >> 4];
        text += kHexDigits[*byte & 0x0F];
    }
    return text;
}

// REG_MULTI_SZ data: UTF-16LE strings, each ended by a NUL, the list by an empty string.
// Data cut short (no final NUL) still yields the strings it holds.
std::vector<std::string> DecodeMultiString(std::span<const std::uint8_t> data) {
    std::vector<std::string> entries;
    std::u16string entry;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit != u'\0') {
            entry.push_back(unit);
            continue;
        }
        if (entry.empty()) break;
        entries.push_back(Utf16ToUtf8(entry));
        entry.clear();
    }
    if (!entry.empty()) entries.push_back(Utf16ToUtf8(entry));
    return entries;
}

}  // namespace

std::vector<std::string> DecodeRegistryList(std::uint32_t type,
                                            std::span<const std::uint8_t> data) {
    std::vector<std::string> raw;
    if (type == kRegMultiSz) {
        raw = DecodeMultiString(data);
    } else if (type == kRegSz && !data.empty()) {
        raw.push_back(DecodeString(data));
    }
    std::vector<std::string> entries;
    for (const std::string& entry : raw) {
        std::string trimmed = Trim(entry);
        if (!trimmed.empty()) entries.push_back(std::move(trimmed));
    }
    return entries;
}

std::string DecodeRegistryValue(std::uint32_t type, std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    switch (type) {
        case kRegSz:
            return DecodeString(data);
        case kRegDword:
            return DecodeDword(data);
        default:
            return {};
    }
}

}  // namespace dozewarden
