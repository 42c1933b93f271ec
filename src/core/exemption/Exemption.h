#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/SessionControl.h"

namespace dozewarden {

// How Windows answers whether the session's user belongs to one group.
struct GroupCheck {
    enum class Answer {
        kMember,     // the token holds the group enabled (nested groups included)
        kNotMember,  // it does not, or holds it for deny only
        kUnknown,    // the name or SID names no account Windows knows
        kFailed,     // the check itself failed
    };
    Answer answer = Answer::kNotMember;
    CallFailure failure;  // for kFailed
};

// Asks the session's token about a group, given as a SID ("S-1-5-32-545") or a name
// ("BUILTIN\Users", "CONTOSO\Lab staff").
class GroupMembership {
public:
    virtual ~GroupMembership() = default;
    virtual GroupCheck Check(const std::string& group) = 0;
};

// A listed group that could not count either way.
struct UncheckedGroup {
    std::string group;
    bool unknown = false;  // otherwise the check failed with failure (or is pending)
    CallFailure failure;
    bool pending = false;  // not answered yet

    bool operator==(const UncheckedGroup&) const = default;
};

// Whether the session is exempt, by the first listed group its user is a member of; the
// listed groups that could not be checked count as groups the user is not in (see
// GroupLookups, which decides it). What an exempt session does not do, warn and act, the
// idle period decides (IdlePeriod::SetExempt).
struct ExemptionDecision {
    std::optional<std::string> group;
    std::vector<UncheckedGroup> unchecked;

    bool Exempt() const { return group.has_value(); }
};

}  // namespace dozewarden
