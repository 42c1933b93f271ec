/*
 * Checks which integrity level a guard gets for the level of its user, and the text of the entry
 * written when that level could not be set.
 */
#include <gtest/gtest.h>

#include <optional>

#include "service/GuardIntegrity.h"

namespace dozewarden {
namespace {

TEST(GuardIntegrityFor, RaisesAGuardAboveAUserAtMediumAndLeavesEveryOtherLevel) {
    struct Row {
        std::optional<std::uint32_t> user;
        std::optional<std::uint32_t> guard;
    };
    // The raised band runs from kIntegrityMedium to just below kIntegrityHigh. Both ends have a
    // row, and the levels right outside, kIntegrityMedium - 1 and kIntegrityHigh itself, give no
    // level to set.
    const Row rows[] = {
        {kIntegrityMedium, kIntegrityHigh},
        {kIntegrityMedium + 0x100, kIntegrityHigh},  // Medium Plus
        {kIntegrityHigh - 1, kIntegrityHigh},
        {kIntegrityMedium - 1, std::nullopt},
        {kIntegrityLow, std::nullopt},
        {kIntegrityHigh, std::nullopt},  // an elevated token: its programs are at High too
        {0x4000, std::nullopt},          // System: never a user's
        {std::nullopt, std::nullopt},    // unread: as it is
    };
    for (const Row& row : rows) {
        // A level that was not read shows as 0 in the trace.
        SCOPED_TRACE(row.user.value_or(0));
        EXPECT_EQ(GuardIntegrityFor(row.user), row.guard);
    }
    // The whole text is compared, so the call, the error number and the message must each land in
    // their place.
    EXPECT_EQ(GuardIntegrityKeptText({"SetTokenInformation", 1314,
                                      "A required privilege is not held by the client."}),
              "The service could not start the guards above the integrity level of their users' "
              "programs: SetTokenInformation returned error 1314 (A required privilege is not "
              "held by the client.). The guards run at their users' level instead and guard as "
              "ever, but the users' programs can send their windows messages as they could "
              "before. This entry is written once per run of the service.");
}

}  // namespace
}  // namespace dozewarden
