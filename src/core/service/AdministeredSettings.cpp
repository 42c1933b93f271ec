#include "service/AdministeredSettings.h"

#include <algorithm>

#include "session/ActionTable.h"
#include "settings/CommandLine.h"

namespace dozewarden {

Settings AdministeredSettings(std::string_view options, StoredValueReader& userPolicy,
                              StoredValueReader& computerPolicy) {
    Settings settings;
    ApplyCommandLine(options, settings);
    ApplyStoredSettings(userPolicy, settings);
    ApplyStoredSettings(computerPolicy, settings);
    return settings;
}

FallbackSettings FallbackOf(const Settings& settings) {
    // Seconds as the settings hold them, bounded so that their milliseconds fit.
    constexpr std::int64_t kLongest = std::int64_t{1} << 40;
    FallbackSettings fallback;
    fallback.limitMs = std::clamp<std::int64_t>(settings.TimeoutSeconds, 0, kLongest) * 1000;
    fallback.warningMs = std::clamp<std::int64_t>(settings.WarningSeconds, 0, kLongest) * 1000;
    const ActionDefinition* action = FindAction(settings.TimeoutAction);
    if (action == nullptr) action = &DefaultAction();
    fallback.action = static_cast<std::uint32_t>(action - kActions.data());
    return fallback;
}

}  // namespace dozewarden
