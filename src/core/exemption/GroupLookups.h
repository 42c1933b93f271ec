#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exemption/Exemption.h"

namespace dozewarden {

// What the guard knows of the groups of ExemptGroups. Windows is asked about them off the
// checking thread (a name may need the domain, which a laptop off the network cannot
// reach for a long time); this keeps the answers, says which names to ask and when to ask
// again, and decides the exemption from what is known. A name not answered yet counts as
// a group the user is not in: the session is guarded, not exempt, until its answer comes.
class GroupLookups {
public:
    // How long the guard waits for the answers of a new list before it goes on without them.
    static constexpr std::uint32_t kWaitMs = 1000;
    // A name that named no account or whose check failed is asked again after this long,
    // the wait doubling up to the longest: a group may be created, a domain come back.
    // Members and others are kept for the run: the token's groups are fixed for the logon.
    static constexpr std::uint64_t kFirstRetryMs = 60'000;
    static constexpr std::uint64_t kLongestRetryMs = 15 * 60'000;

    // The list in effect from now on (at start and at each change of it). Answers for
    // names it keeps stay; those of names it drops are forgotten.
    void SetList(const std::vector<std::string>& groups);
    // The names to hand to the worker now, each once until it is answered: those never
    // asked, and those whose retry is due.
    std::vector<std::string> TakeWanted(std::uint64_t now);
    // The worker's answer for one name (answers for names no longer listed are dropped).
    void Answered(const std::string& group, const GroupCheck& check, std::uint64_t now);
    // Milliseconds until a retry is due; empty when none is to come.
    std::optional<std::uint64_t> NextRetryInMs(std::uint64_t now) const;

    // The exemption by what is known; unanswered names are listed as pending.
    ExemptionDecision Decide() const;

    // The reports, once per list: the names still unanswered when the guard stopped
    // waiting (none when every name was answered in time), and, once every name has had
    // an answer, the groups that could not count either way (none when all could).
    std::optional<std::vector<std::string>> TakePendingReport();
    std::optional<std::vector<UncheckedGroup>> TakeUncheckedReport();

private:
    struct Known {
        std::optional<GroupCheck> check;  // empty until the first answer
        bool asked = false;               // handed to the worker, no answer since
        std::uint64_t retryAt = 0;        // for an unknown or failed name
        std::uint64_t retryMs = 0;        // the wait before that retry
    };
    bool AnyPending() const;

    std::vector<std::string> groups_;
    std::map<std::string, Known> known_;
    // The earliest moment a name may be wanted; empty while none will be until an answer
    // or a new list comes. Keeps a check from walking a long list for nothing.
    std::optional<std::uint64_t> nextDue_;
    bool pendingReported_ = false;
    bool uncheckedReported_ = false;
};

}  // namespace dozewarden
