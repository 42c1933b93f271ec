#include "session/Exemption.h"

namespace dozewarden {

ExemptionDecision DecideExemption(const std::vector<std::string>& groups,
                                  GroupMembership& membership) {
    ExemptionDecision decision;
    for (const std::string& group : groups) {
        const GroupCheck check = membership.Check(group);
        switch (check.answer) {
            case GroupCheck::Answer::kMember:
                if (!decision.group) decision.group = group;
                break;
            case GroupCheck::Answer::kNotMember:
                break;
            case GroupCheck::Answer::kUnknown:
                decision.unchecked.push_back({group, true, {}});
                break;
            case GroupCheck::Answer::kFailed:
                decision.unchecked.push_back({group, false, check.failure});
                break;
        }
    }
    return decision;
}

}  // namespace dozewarden
