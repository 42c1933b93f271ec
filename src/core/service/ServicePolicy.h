#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/GuardKeeper.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"

namespace dozewarden {

// The service's own values, under kPolicySubkey. NoUserAction and NoUserSeconds are read
// from the computer policy only: they are about a machine without users, where no user
// policy applies. DisconnectedSeconds is read from the computer policy and, where that
// does not set it, from the policy of the disconnected session's user.
inline constexpr std::array<std::string_view, 3> kServicePolicyValueNames = {
    "NoUserAction", "NoUserSeconds", "DisconnectedSeconds"};

// The least NoUserSeconds and DisconnectedSeconds the service takes: a smaller positive
// value (a typo, say 5 for 5 minutes) counts as this many seconds, so that it cannot shut
// down a computer or log off every disconnected session after a short network break.
inline constexpr std::int64_t kLeastServiceSeconds = 60;

// What the service does to a machine nobody has been logged on to for NoUserSeconds.
enum class NoUserAction { kNothing, kShutdown, kReboot };

// A number of seconds and where it came from; 0 (or less) turns its timer off.
struct PolicySeconds {
    std::int64_t seconds = 0;
    SettingSource source = SettingSource::kDefault;
    // The value as stored when it was positive but below the least value and so raised to
    // it; 0 when it was not raised.
    std::int64_t raisedFrom = 0;

    bool On() const { return seconds > 0; }
    ServiceTime Milliseconds() const { return seconds > 0 ? seconds * 1000 : 0; }
    bool operator==(const PolicySeconds&) const = default;
};

// The machine-wide settings of the service, from the computer policy.
struct MachinePolicy {
    NoUserAction noUserAction = NoUserAction::kNothing;
    // The value as stored (trimmed) when it was set, for the entries; "" when not.
    std::string noUserActionWord;
    SettingSource noUserActionSource = SettingSource::kDefault;
    PolicySeconds noUserSeconds;
    PolicySeconds disconnectedSeconds;  // the computer policy's; see DisconnectedLimit

    // The no-user action runs only with an action word and a positive number of seconds.
    bool NoUserOn() const { return noUserAction != NoUserAction::kNothing && noUserSeconds.On(); }
    bool operator==(const MachinePolicy&) const = default;
};

// Reads the service's values from the computer policy by the stored values' rules: a
// number is taken when its trimmed text is longer than one character and converts (a
// REG_DWORD always does); the action word when it is exactly "shutdown", "reboot" or
// "nothing" (any other word counts as "nothing" and is reported by MachinePolicyWarning).
// A number of seconds from 1 to below leastSeconds is raised to leastSeconds.
MachinePolicy ReadMachinePolicy(StoredValueReader& computerPolicy,
                                std::int64_t leastSeconds = kLeastServiceSeconds);

// The DisconnectedSeconds that applies to a session: the computer policy's when it sets
// one (even 0, which keeps a user policy from turning the log-off on), otherwise the
// value of the session user's policy (userPolicy, or nothing when the user's policy
// cannot be read), raised to leastSeconds as above.
PolicySeconds DisconnectedLimit(const MachinePolicy& machine, StoredValueReader* userPolicy,
                                std::int64_t leastSeconds = kLeastServiceSeconds);

// "shutdown", "reboot" or "nothing".
std::string_view NoUserActionWord(NoUserAction action);

}  // namespace dozewarden
