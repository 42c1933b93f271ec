#include <gtest/gtest.h>

#include "session/OtherSessions.h"
#include "common/SessionList.h"

namespace dozewarden::win32 {
namespace {

// The machine's own list, as the guard asks for it before a reboot or shutdown. The test
// machine has one user at most, so the list never stops a restart; under Wine it comes
// back empty (WTSEnumerateSessionsW lists no sessions), which counts as no other session.
TEST(SessionList, TheMachinesOwnListLetsARestartGoAhead) {
    const std::uint32_t own = OwnSessionId();
    ASSERT_NE(own, 0xFFFFFFFFU);
    const SessionList list = ListSessions();
    EXPECT_TRUE(list.listed) << "error " << list.error;
    const MachineEndingDecision decision = DecideMachineEnding(own, list);
    EXPECT_EQ(decision.verdict, MachineEnding::kGoAhead) << decision.reason;
    EXPECT_FALSE(decision.reason.empty());
    // The user of the own session can be named, for the service's entries.
    EXPECT_NE(SessionUserName(own), "(no user)");
}

}  // namespace
}  // namespace dozewarden::win32
