#pragma once

#include <string>

#include "exemption/Exemption.h"

namespace dozewarden::win32 {

// Whether this process's user is a member of a group, as Windows decides it for access
// checks (CheckTokenMembership on the process's own token): nested groups count, a group
// held for deny only does not (an administrator's filtered token is no member of
// Administrators). The group is a SID string ("S-1-5-32-545") or an account name
// ("BUILTIN\Users", "LAB\Staff", "Users"), looked up on this computer and its domain.
class TokenMembership final : public GroupMembership {
public:
    GroupCheck Check(const std::string& group) override;
};

}  // namespace dozewarden::win32
