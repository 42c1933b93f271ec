// Arbitrary bytes as the argument text. The command line sets texts only from the
// program's own words and messages, so whatever comes in, every text must come
// out valid UTF-8.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SettingsChecks.h"
#include "settings/CommandLine.h"

namespace {

constexpr std::array<std::string_view, 6> kActions = {"lock",   "logout",   "nothing",
                                                      "reboot", "shutdown", "disconnect"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dozewarden;
    const std::string_view arguments(reinterpret_cast<const char*>(data), size);
    Settings settings;
    SettingsSources sources;
    ApplyCommandLine(arguments, settings, sources);

    fuzz::CheckSettings(settings, sources, fuzz::TextCheck::kValidUtf8);
    fuzz::Require(
        std::find(kActions.begin(), kActions.end(), settings.TimeoutAction) != kActions.end(),
        "the action is one of the known words", arguments);
    return 0;
}
