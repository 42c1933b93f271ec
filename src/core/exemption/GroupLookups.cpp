/*
 * Keeps one record per listed group name and turns those records into work for the caller, retry
 * times and an exemption decision. SetList prepares the records, TakeWanted marks names as asked,
 * and Answered stores each result and clears the mark. Decide and the two reports read the same
 * records without asking anything. SetList also clears both report flags, so a new list can be
 * reported anew.
 */
#include "exemption/GroupLookups.h"

#include <algorithm>
#include <set>

namespace dozewarden {

namespace {

bool Settled(const GroupCheck& check) {
    return check.answer == GroupCheck::Answer::kMember ||
           check.answer == GroupCheck::Answer::kNotMember;
}

}  // namespace

void GroupLookups::SetList(const std::vector<std::string>& groups) {
    // Each name once, where it is first listed: a second one would say nothing new.
    const std::set<std::string> listed(groups.begin(), groups.end());
    groups_.clear();
    std::set<std::string> seen;
    for (const std::string& group : groups) {
        if (seen.insert(group).second) groups_.push_back(group);
    }
    // Records of names that stay keep their answer, retry time and asked mark, since try_emplace
    // below leaves an existing entry alone. Together the two steps give every name in groups_ a
    // record, which the at() calls elsewhere rely on.
    std::erase_if(known_, [&](const auto& entry) { return !listed.contains(entry.first); });
    for (const std::string& group : groups_) known_.try_emplace(group);
    pendingReported_ = false;
    uncheckedReported_ = false;
    // Zero is no later than any clock reading, so the next TakeWanted walks the new list.
    nextDue_ = 0;
}

std::vector<std::string> GroupLookups::TakeWanted(std::uint64_t now) {
    std::vector<std::string> wanted;
    if (!nextDue_ || now < *nextDue_) return wanted;
    // Rebuilt during the walk from retries still ahead. Names out with the worker add nothing
    // here; Answered brings the moment forward if they need a retry.
    nextDue_.reset();
    for (const std::string& group : groups_) {
        Known& known = known_[group];
        if (known.asked) continue;
        // A name without an answer is always due, so the branch below can read the check.
        const bool due = !known.check || (!Settled(*known.check) && now >= known.retryAt);
        if (!due) {
            if (!Settled(*known.check)) {
                nextDue_ = nextDue_ ? std::min(*nextDue_, known.retryAt) : known.retryAt;
            }
            continue;
        }
        known.asked = true;
        wanted.push_back(group);
    }
    return wanted;
}

void GroupLookups::Answered(const std::string& group, const GroupCheck& check,
                            std::uint64_t now) {
    const auto found = known_.find(group);
    if (found == known_.end()) return;
    Known& known = found->second;
    known.check = check;
    known.asked = false;
    if (Settled(check)) return;
    // Repeated unsettled answers wait 60, 120, 240, 480 and then 900 seconds, as 960 exceeds the
    // cap.
    known.retryMs = known.retryMs == 0 ? kFirstRetryMs
                                       : std::min(known.retryMs * 2, kLongestRetryMs);
    known.retryAt = now + known.retryMs;
    nextDue_ = nextDue_ ? std::min(*nextDue_, known.retryAt) : known.retryAt;
}

std::optional<std::uint64_t> GroupLookups::NextRetryInMs(std::uint64_t now) const {
    std::optional<std::uint64_t> next;
    for (const std::string& group : groups_) {
        const Known& known = known_.at(group);
        if (known.asked || !known.check || Settled(*known.check)) continue;
        // An overdue retry gives 0 instead of wrapping below zero.
        const std::uint64_t in = known.retryAt > now ? known.retryAt - now : 0;
        next = next ? std::min(*next, in) : in;
    }
    return next;
}

ExemptionDecision GroupLookups::Decide() const {
    ExemptionDecision decision;
    for (const std::string& group : groups_) {
        const Known& known = known_.at(group);
        if (!known.check) {
            decision.unchecked.push_back({.group = group, .unknown = false, .failure = {},
                                          .pending = true});
            continue;
        }
        switch (known.check->answer) {
            case GroupCheck::Answer::kMember:
                // The first member in list order names the exemption; the walk goes on to collect
                // the unchecked groups.
                if (!decision.group) decision.group = group;
                break;
            case GroupCheck::Answer::kNotMember:
                break;
            case GroupCheck::Answer::kUnknown:
                decision.unchecked.push_back({group, true, {}});
                break;
            case GroupCheck::Answer::kFailed:
                decision.unchecked.push_back({group, false, known.check->failure});
                break;
        }
    }
    return decision;
}

bool GroupLookups::AnyPending() const {
    return std::any_of(groups_.begin(), groups_.end(),
                       [&](const std::string& group) { return !known_.at(group).check; });
}

std::optional<std::vector<std::string>> GroupLookups::TakePendingReport() {
    if (pendingReported_) return std::nullopt;
    // Spent even when nothing is pending, so a later call stays silent until SetList.
    pendingReported_ = true;
    std::vector<std::string> pending;
    for (const std::string& group : groups_) {
        if (!known_.at(group).check) pending.push_back(group);
    }
    if (pending.empty()) return std::nullopt;
    return pending;
}

std::optional<std::vector<UncheckedGroup>> GroupLookups::TakeUncheckedReport() {
    // While a name lacks its first answer the report is not spent, and a later call can still give
    // it.
    if (uncheckedReported_ || AnyPending()) return std::nullopt;
    uncheckedReported_ = true;
    std::vector<UncheckedGroup> unchecked = Decide().unchecked;
    if (unchecked.empty()) return std::nullopt;
    return unchecked;
}

}  // namespace dozewarden
