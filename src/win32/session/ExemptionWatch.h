#pragma once

#include <optional>
#include <string>
#include <vector>

#include "eventlog/EventLog.h"
#include "exemption/GroupLookups.h"
#include "idle/MonitorParts.h"
#include "session/GroupLookupWorker.h"

namespace dozewarden::win32 {

// ExemptGroups at work in the guard: the list in effect handed to the lookups (which
// decide, GroupLookups), the worker that asks Windows about its groups (made with the
// first list that has groups), the decision, and the entries for names not answered in
// time and for groups that cannot count.
class ExemptionWatch {
public:
    // membership: the token's groups (tests); by default the process's own token.
    ExemptionWatch(Clock& clock, EventLog& eventLog, GroupMembership* membership)
        : clock_(clock), eventLog_(eventLog), membership_(membership) {}

    // At start and at every change of the settings. The token's groups are fixed for the
    // logon, so only a changed list is decided anew: the lookups get at most
    // GroupLookups::kWaitMs to answer it, and what is not answered by then comes with a
    // later check. True when a new decision was made.
    bool Update(const std::vector<std::string>& groups);
    // What a check's look at the lookups brought.
    enum class Answers {
        kNone,          // no answer came
        kSameGroup,     // answers came, and the session is exempt by the same group as before
        kGroupChanged,  // answers came that change the group that exempts it (or none does)
    };
    // At each check: answers that came meanwhile, which decide anew, and retries due.
    Answers TakeAnswers();
    // The entries for the list as it stands; a quiet watch takes them and writes nothing
    // (the start's list of a guard the service counts, until the list changes).
    void WriteReports();
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    // The decision; there is one once Update has run.
    const ExemptionDecision& Decision() const { return *decision_; }

private:
    void Ask(std::uint64_t now);

    Clock& clock_;
    EventLog& eventLog_;
    GroupMembership* membership_;
    // The list the exemption was last decided for, and what is known of its groups.
    std::vector<std::string> groups_;
    GroupLookups lookups_;
    std::optional<GroupLookupWorker> worker_;
    std::optional<ExemptionDecision> decision_;
    bool quiet_ = false;
    bool threadFailureWritten_ = false;
};

}  // namespace dozewarden::win32
