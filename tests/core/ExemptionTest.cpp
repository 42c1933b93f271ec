#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "exemption/GroupLookups.h"

namespace dozewarden {
namespace {

class FakeMembership final : public GroupMembership {
public:
    std::map<std::string, GroupCheck> answers;  // a group not held here is not the user's
    std::vector<std::string> asked;
    GroupCheck Check(const std::string& group) override {
        asked.push_back(group);
        const auto found = answers.find(group);
        return found == answers.end() ? GroupCheck{} : found->second;
    }
};

// Every group of the list asked once and answered, as the guard's worker does.
ExemptionDecision DecideExemption(const std::vector<std::string>& groups,
                                  GroupMembership& membership) {
    GroupLookups lookups;
    lookups.SetList(groups);
    for (const std::string& group : lookups.TakeWanted(0)) {
        lookups.Answered(group, membership.Check(group), 0);
    }
    return lookups.Decide();
}

TEST(DecideExemption, TheFirstGroupTheTokenHoldsExemptsAndEveryGroupIsChecked) {
    using Answer = GroupCheck::Answer;
    const CallFailure denied{"CheckTokenMembership", 5, "Access is denied."};
    struct Row {
        const char* what;
        std::vector<std::string> groups;
        std::optional<std::string> group;
        std::vector<UncheckedGroup> unchecked;
    };
    const Row rows[] = {
        {"no groups", {}, std::nullopt, {}},
        {"a group the user is not in", {"S-1-5-32-544"}, std::nullopt, {}},
        {"the user's group, after one they are not in",
         {"S-1-5-32-544", "S-1-5-32-545", "S-1-1-0"},
         "S-1-5-32-545",
         {}},
        {"an unknown name and a failed check count as not in, and are reported",
         {"LAB\\Nobody", "S-1-5-21-9", "S-1-1-0"},
         "S-1-1-0",
         {{"LAB\\Nobody", true, {}}, {"S-1-5-21-9", false, denied}}},
        {"only failures: not exempt",
         {"S-1-5-21-9"},
         std::nullopt,
         {{"S-1-5-21-9", false, denied}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeMembership membership;
        membership.answers = {{"S-1-5-32-545", {Answer::kMember, {}}},
                              {"S-1-1-0", {Answer::kMember, {}}},
                              {"LAB\\Nobody", {Answer::kUnknown, {}}},
                              {"S-1-5-21-9", {Answer::kFailed, denied}}};
        const ExemptionDecision decision = DecideExemption(row.groups, membership);
        EXPECT_EQ(decision.group, row.group);
        EXPECT_EQ(decision.Exempt(), row.group.has_value());
        EXPECT_EQ(decision.unchecked, row.unchecked);
        EXPECT_EQ(membership.asked, row.groups);
    }
}

}  // namespace
}  // namespace dozewarden
