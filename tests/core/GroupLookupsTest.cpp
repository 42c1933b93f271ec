/*
 * Takes a list of exempt groups through its life: names are set, handed out to be asked, answered,
 * and weighed in Decide, with two reports about names that are late or cannot count. Times are
 * plain millisecond numbers passed in by the test, so no clock or worker is needed. The wait for a
 * new try counts from the time given with the answer, so the order of takes and answers matters
 * throughout.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exemption/GroupLookups.h"

namespace dozewarden {
namespace {

using Answer = GroupCheck::Answer;
using Names = std::vector<std::string>;

const GroupCheck kMember{Answer::kMember, {}};
const GroupCheck kNotMember{Answer::kNotMember, {}};
const GroupCheck kUnknown{Answer::kUnknown, {}};
const GroupCheck kFailed{Answer::kFailed,
                         {"LookupAccountNameW", 1722, "The RPC server is unavailable."}};

TEST(GroupLookups, ANewListIsAskedOnceAndGuardsUntilItsAnswersCome) {
    GroupLookups lookups;
    lookups.SetList({"LAB\\Staff", "S-1-5-32-545", "LAB\\Staff"});
    // The repeated name is dropped and the first place of each is kept, so the worker gets two
    // names for a list of three.
    EXPECT_EQ(lookups.TakeWanted(0), (Names{"LAB\\Staff", "S-1-5-32-545"}));
    // Asked once: nothing more to hand over while the worker has them.
    EXPECT_EQ(lookups.TakeWanted(5'000), Names{});
    // Unanswered names exempt nobody, and are pending.
    ExemptionDecision decision = lookups.Decide();
    EXPECT_FALSE(decision.Exempt());
    ASSERT_EQ(decision.unchecked.size(), 2U) << "each name once";
    EXPECT_TRUE(decision.unchecked[0].pending);

    // The second name is answered first on purpose, so the pending report has to name the one
    // still open and not simply the first or the last.
    lookups.Answered("S-1-5-32-545", kMember, 100);
    EXPECT_EQ(lookups.TakePendingReport(), Names{"LAB\\Staff"});
    EXPECT_EQ(lookups.TakePendingReport(), std::nullopt) << "once per list";
    // A later name the user is in exempts while an earlier one is still unanswered.
    decision = lookups.Decide();
    EXPECT_EQ(decision.group, "S-1-5-32-545");
    EXPECT_EQ(lookups.TakeUncheckedReport(), std::nullopt) << "not before every name has an answer";

    lookups.Answered("LAB\\Staff", kNotMember, 3'000);
    EXPECT_EQ(lookups.TakeUncheckedReport(), std::nullopt) << "every group could be checked";
    EXPECT_EQ(lookups.NextRetryInMs(3'000), std::nullopt);
    EXPECT_EQ(lookups.TakeWanted(10'000'000), Names{}) << "settled answers are kept for the run";
}

TEST(GroupLookups, NamesThatCannotCountAreReportedOncePerListAndAskedAgainEverLessOften) {
    GroupLookups lookups;
    lookups.SetList({"LAB\\Gone", "LAB\\Far", "S-1-5-32-544"});
    (void)lookups.TakeWanted(0);
    lookups.Answered("LAB\\Gone", kUnknown, 10);
    lookups.Answered("LAB\\Far", kFailed, 20);
    lookups.Answered("S-1-5-32-544", kNotMember, 30);
    EXPECT_EQ(lookups.TakePendingReport(), std::nullopt) << "all answered in time";
    const auto report = lookups.TakeUncheckedReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, (std::vector<UncheckedGroup>{{"LAB\\Gone", true, {}},
                                                    {"LAB\\Far", false, kFailed.failure}}));
    EXPECT_EQ(lookups.TakeUncheckedReport(), std::nullopt);

    // A minute after each answer, then two, four, ... up to fifteen.
    EXPECT_EQ(lookups.NextRetryInMs(30), GroupLookups::kFirstRetryMs - 20);
    EXPECT_EQ(lookups.TakeWanted(60'009), Names{});
    EXPECT_EQ(lookups.TakeWanted(60'010), Names{"LAB\\Gone"});
    EXPECT_EQ(lookups.TakeWanted(60'020), Names{"LAB\\Far"});
    std::uint64_t now = 60'020;
    // The waits after the second and later failures. Doubling 480,000 would give 960,000, so the
    // limit of 900,000 takes over and then stays.
    const std::uint64_t waits[] = {120'000, 240'000, 480'000, 900'000, 900'000};
    for (const std::uint64_t wait : waits) {
        SCOPED_TRACE(wait);
        lookups.Answered("LAB\\Far", kFailed, now);
        // One millisecond early hands out nothing, and the take at the full wait hands the name
        // out, which pins each wait exactly.
        EXPECT_EQ(lookups.TakeWanted(now + wait - 1), Names{});
        now += wait;
        EXPECT_EQ(lookups.TakeWanted(now), Names{"LAB\\Far"});
    }
    // A failed name that now answers counts, with no second report for the same list.
    lookups.Answered("LAB\\Far", kMember, now);
    EXPECT_EQ(lookups.Decide().group, "LAB\\Far");
    EXPECT_EQ(lookups.TakeUncheckedReport(), std::nullopt);
}

TEST(GroupLookups, AChangedListKeepsTheAnswersOfTheNamesItKeepsAndReportsAnew) {
    GroupLookups lookups;
    lookups.SetList({"LAB\\Staff", "LAB\\Gone"});
    (void)lookups.TakeWanted(0);
    lookups.Answered("LAB\\Staff", kMember, 1);
    lookups.Answered("LAB\\Gone", kUnknown, 1);
    ASSERT_TRUE(lookups.TakeUncheckedReport());

    // Keeps one name, drops one and adds one, so a single call shows what happens to the answers
    // of each kind.
    lookups.SetList({"LAB\\Staff", "LAB\\New"});
    EXPECT_EQ(lookups.TakeWanted(2), Names{"LAB\\New"}) << "LAB\\Staff is known already";
    EXPECT_EQ(lookups.Decide().group, "LAB\\Staff");
    // An answer for a name no longer listed changes nothing.
    lookups.Answered("LAB\\Gone", kMember, 3);
    lookups.Answered("LAB\\New", kUnknown, 3);
    // LAB\Gone is missing here although it had an unknown answer before: its state left with its
    // place in the list.
    EXPECT_EQ(lookups.Decide().unchecked, (std::vector<UncheckedGroup>{{"LAB\\New", true, {}}}));
    EXPECT_TRUE(lookups.TakeUncheckedReport()) << "a new list is reported anew";

    // A name dropped and listed again is asked again.
    lookups.SetList({"LAB\\New"});
    // LAB\Staff was a known member two lists ago, but the list between dropped it and its answer,
    // so the name is wanted again.
    lookups.SetList({"LAB\\Staff"});
    EXPECT_EQ(lookups.TakeWanted(4), Names{"LAB\\Staff"});
    lookups.SetList({});
    EXPECT_FALSE(lookups.Decide().Exempt());
    EXPECT_EQ(lookups.TakePendingReport(), std::nullopt);
    EXPECT_EQ(lookups.TakeUncheckedReport(), std::nullopt);
}

}  // namespace
}  // namespace dozewarden
