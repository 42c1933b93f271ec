#pragma once

#include <string_view>

#include "service/GuardKeeper.h"
#include "settings/Settings.h"
#include "settings/StoredSettings.h"

namespace dozewarden {

// A session's settings from what only administrators write: the defaults, then the guards'
// command line, then the user's policy and the computer policy. The user's own key is left
// out: the service goes by these only where no guard could report (see FallbackSettings),
// and leaving the user's key out can only bring the action sooner than a key of longer
// limits would.
Settings AdministeredSettings(std::string_view options, StoredValueReader& userPolicy,
                              StoredValueReader& computerPolicy);

// The limit, warning and action of those settings, for the keeper.
FallbackSettings FallbackOf(const Settings& settings);

}  // namespace dozewarden
