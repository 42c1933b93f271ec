#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/GuardKeeper.h"

namespace dozewarden {

// One entry of the service: its id, type (kEntryError, kEntryWarning, kEntryInformation)
// and text.
struct ServiceEntry {
    std::int32_t eventId = 0;
    std::int32_t entryType = 0;
    std::string text;

    bool operator==(const ServiceEntry&) const = default;
};

// The entry for one of the keeper's notes; user is the session user's "DOMAIN\name" (unused
// for kSessionsUnlisted, which is about no one session), errorText the system's message
// for a failed call's error (may be empty).
ServiceEntry ServiceEntryFor(const KeeperNote& note, std::string_view user,
                             const KeeperTimings& timings, std::string_view errorText = {});

}  // namespace dozewarden
