#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/SessionStates.h"

namespace dozewarden {

// True when a session other than this one has a logged-on user (HasLoggedOnUser), attached
// or not; also when the list could not be had, since then nobody can say that there is none.
bool OtherUserLoggedOn(std::uint32_t ownSessionId, const SessionList& list);

enum class MachineEnding {
    kGoAhead,        // reboot or shut down as configured
    kLogOffInstead,  // another user is working: end only this session
};

struct MachineEndingDecision {
    MachineEnding verdict = MachineEnding::kGoAhead;
    // Why, as a clause for the entry: names the other session when there is one, or says
    // that none is in use, or that the list could not be had.
    std::string reason;
};

// Before a reboot or shutdown of the machine: log off this session instead when another
// session is in use (IsSessionInUse: a user at it, at the console or remote).
// A list that failed, or came back empty, counts as "no other session".
MachineEndingDecision DecideMachineEnding(std::uint32_t ownSessionId, const SessionList& list);

// The ending of the entry written instead of the action's own when the decision is to log
// off instead: what would have happened, why not, and what happens now. exitOption is the
// ExitWindows option the action asked for (shutdown, reboot or power off).
std::string LogOffInsteadEnding(std::int32_t exitOption, std::string_view reason);

}  // namespace dozewarden
