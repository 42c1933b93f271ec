// Arbitrary bytes as the stored value texts, split at NUL bytes: the first piece
// is the first stored value, and so on; the last one takes the rest. Texts are
// kept as they are, so only valid UTF-8 in promises valid UTF-8 out; the Windows
// layer only ever reads valid UTF-8, which the registry target covers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "SettingsChecks.h"
#include "Utf8Check.h"
#include "settings/StoredSettings.h"

namespace {

using dozewarden::kStoredValueNames;

// Reads the stored values from the fuzz input.
class InputReader final : public dozewarden::StoredValueReader {
public:
    explicit InputReader(std::string_view input) {
        for (std::size_t i = 0; i < values_.size() && !input.empty(); ++i) {
            const std::size_t end = i + 1 == values_.size() ? input.npos : input.find('\0');
            values_[i] = std::string(input.substr(0, end));
            input.remove_prefix(end == input.npos ? input.size() : end + 1);
        }
    }

    std::string ReadValue(std::string_view valueName) override {
        for (std::size_t i = 0; i < kStoredValueNames.size(); ++i) {
            if (kStoredValueNames[i] == valueName) return values_[i];
        }
        dozewarden::fuzz::Require(false, "only the known values are read");
        return {};
    }

    bool AllValidUtf8() const {
        for (const std::string& value : values_) {
            if (!dozewarden::fuzz::IsValidUtf8(value)) return false;
        }
        return true;
    }

private:
    std::array<std::string, kStoredValueNames.size()> values_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dozewarden;
    InputReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    Settings settings;
    SettingsSources sources;
    ApplyStoredSettings(reader, settings, sources);

    fuzz::CheckSettings(
        settings, sources,
        reader.AllValidUtf8() ? fuzz::TextCheck::kValidUtf8 : fuzz::TextCheck::kAnyBytes);
    return 0;
}
