// Arbitrary registry values, decoded as the Windows layer decodes what it reads,
// then applied as the stored settings. The input is a run of records, one per
// stored value in order: a type byte, a 16-bit little-endian length, then that
// many data bytes (fewer if the input ends, at most the 2048 the reader takes).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "LittleEndian.h"
#include "SettingsChecks.h"
#include "Utf8Check.h"
#include "settings/RegistryData.h"
#include "settings/StoredSettings.h"
#include "text/Text.h"

namespace {

using namespace dozewarden;

constexpr std::size_t kLargestValueBytes = kRegistryValueLimitUnits * sizeof(char16_t);

// UTF-16LE units up to the first NUL unit, as REG_SZ data holds them.
std::u16string UnitsBeforeNul(std::span<const std::uint8_t> data) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == u'\0') break;
        units.push_back(unit);
    }
    return units;
}

// True when every surrogate is part of a pair.
bool IsWellFormedUtf16(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        if (low) return false;
        if (high) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// What the decoded text of one value must be, whatever its bytes.
void CheckDecoded(std::uint32_t type, std::span<const std::uint8_t> data, const std::string& text) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    fuzz::Require(fuzz::IsValidUtf8(text), "decoded value is valid UTF-8", bytes);
    if (data.empty() || (type != kRegSz && type != kRegDword)) {
        fuzz::Require(text.empty(), "an empty value or another type decodes as empty", bytes);
        return;
    }
    if (type == kRegSz) {
        fuzz::Require(text.find('\0') == std::string::npos, "text stops at the first NUL", bytes);
        const std::u16string units = UnitsBeforeNul(data);
        if (IsWellFormedUtf16(units)) {
            fuzz::Require(Utf8ToUtf16(text) == units, "well-formed text comes back unchanged",
                          bytes);
        }
        return;
    }
    const std::string_view digits = std::string_view(text).substr(2);
    fuzz::Require(text.starts_with("&h") && digits.size() % 2 == 0 &&
                      std::all_of(digits.begin(), digits.end(), IsUpperHex),
                  "a DWORD decodes as &h and whole bytes in upper-case hex", bytes);
    if (data.size() == 4) {
        const std::uint32_t bits = fuzz::LittleEndian32(data.data());
        fuzz::Require(TextToNumber(text) == static_cast<std::int32_t>(bits),
                      "a DWORD reads back as its number", bytes);
    }
}

// What the entries of a list value must be, whatever its bytes: a REG_SZ or REG_MULTI_SZ
// gives valid, trimmed, non-empty texts without NULs, any other type none.
void CheckList(std::uint32_t type, std::span<const std::uint8_t> data,
               const std::vector<std::string>& entries) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (type != kRegSz && type != kRegMultiSz) {
        fuzz::Require(entries.empty(), "a list of another type has no entries", bytes);
        return;
    }
    if (type == kRegSz) fuzz::Require(entries.size() <= 1, "a REG_SZ list has one entry", bytes);
    for (const std::string& entry : entries) {
        fuzz::Require(fuzz::IsValidUtf8(entry), "a list entry is valid UTF-8", bytes);
        fuzz::Require(!entry.empty() && entry.find('\0') == std::string::npos &&
                          entry.front() != ' ' && entry.back() != ' ',
                      "a list entry is trimmed, not empty and holds no NUL", bytes);
    }
}

// Serves the decoded values by name.
class DecodedReader final : public StoredValueReader {
public:
    std::array<std::string, kStoredValueNames.size()> values;

    std::string ReadValue(std::string_view valueName) override {
        for (std::size_t i = 0; i < kStoredValueNames.size(); ++i) {
            if (kStoredValueNames[i] == valueName) return values[i];
        }
        fuzz::Require(false, "only the known values are read");
        return {};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    DecodedReader reader;
    for (std::string& value : reader.values) {
        if (input.size() < 3) break;
        const std::uint32_t type = input[0];
        const std::size_t length =
            std::min<std::size_t>({static_cast<std::size_t>(input[1] | (input[2] << 8)),
                                   input.size() - 3, kLargestValueBytes});
        const std::span<const std::uint8_t> bytes = input.subspan(3, length);
        input = input.subspan(3 + length);
        value = DecodeRegistryValue(type, bytes);
        CheckDecoded(type, bytes, value);
        CheckList(type, bytes, DecodeRegistryList(type, bytes));
    }

    Settings settings;
    SettingsSources sources;
    ApplyStoredSettings(reader, settings, sources);
    fuzz::CheckSettings(settings, sources, fuzz::TextCheck::kValidUtf8);
    return 0;
}
