// Arbitrary bytes as the text to convert, compared with the slow reference. The
// first four bytes also give a number whose decimal and hex texts must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "LittleEndian.h"
#include "NumberReference.h"
#include "SettingsChecks.h"
#include "text/Text.h"

namespace {

using namespace dozewarden;

void CheckRoundTrip(const std::uint8_t* data) {
    const std::uint32_t bits = fuzz::LittleEndian32(data);
    const auto number = static_cast<std::int32_t>(bits);
    const std::string decimal = NumberText(number);
    fuzz::Require(TextToNumber(decimal) == number, "a number's decimal text reads back", decimal);
    char hex[16];
    std::snprintf(hex, sizeof hex, "&H%X", static_cast<unsigned>(bits));
    fuzz::Require(TextToNumber(hex) == number, "a number's hex text reads back", hex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::Require(TextToNumber(text) == fuzz::ReferenceTextToNumber(text),
                  "the conversion agrees with the reference", text);
    if (size >= 4) CheckRoundTrip(data);
    return 0;
}
