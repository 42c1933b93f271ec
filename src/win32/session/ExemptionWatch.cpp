#include "session/ExemptionWatch.h"

#include "entries/GuardTexts.h"

namespace dozewarden::win32 {

bool ExemptionWatch::Update(const std::vector<std::string>& groups) {
    // Nothing is looked up while the list is empty.
    if (decision_ && groups_ == groups) return false;
    groups_ = groups;
    quiet_ = false;
    lookups_.SetList(groups_);
    if (!groups_.empty() && !worker_) worker_.emplace(membership_);
    if (worker_) {
        Ask(clock_.NowMilliseconds());
        // Bounded: what is not answered by then comes with a later check.
        (void)worker_->WaitForAll(GroupLookups::kWaitMs);
        for (const GroupLookupWorker::Answer& answer : worker_->TakeAnswers()) {
            lookups_.Answered(answer.group, answer.check, clock_.NowMilliseconds());
        }
    }
    decision_ = lookups_.Decide();
    return true;
}

ExemptionWatch::Answers ExemptionWatch::TakeAnswers() {
    if (!worker_) return Answers::kNone;
    const std::uint64_t now = clock_.NowMilliseconds();
    const std::vector<GroupLookupWorker::Answer> answers = worker_->TakeAnswers();
    for (const GroupLookupWorker::Answer& answer : answers) {
        lookups_.Answered(answer.group, answer.check, now);
    }
    Ask(now);
    if (answers.empty()) return Answers::kNone;
    const std::optional<std::string> before = decision_ ? decision_->group : std::nullopt;
    decision_ = lookups_.Decide();
    return decision_->group != before ? Answers::kGroupChanged : Answers::kSameGroup;
}

void ExemptionWatch::Ask(std::uint64_t now) {
    if (const auto failure = worker_->Ask(lookups_.TakeWanted(now))) {
        if (!threadFailureWritten_) {
            threadFailureWritten_ = true;
            eventLog_.WriteEventLogEntry(LookupThreadFailedText(*failure), kEntryWarning,
                                         kEventWatchWeakened);
        }
    }
}

void ExemptionWatch::WriteReports() {
    const auto pending = lookups_.TakePendingReport();
    const auto unchecked = lookups_.TakeUncheckedReport();
    if (quiet_) return;
    if (pending) {
        eventLog_.WriteEventLogEntry(ExemptGroupsPendingText(*pending, GroupLookups::kWaitMs),
                                     kEntryWarning, kEventExemptGroupsPending);
    }
    if (unchecked) {
        eventLog_.WriteEventLogEntry(ExemptGroupsUncheckedText(*unchecked), kEntryWarning,
                                     kEventExemptGroupUnchecked);
    }
}

}  // namespace dozewarden::win32
