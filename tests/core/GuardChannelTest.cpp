#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/GuardChannel.h"

namespace dozewarden {
namespace {

TEST(GuardChannel, ReadsBackWhatTheServiceWrites) {
    GuardChannel channel;
    channel.lifeEvent = 0x1F4;
    channel.longestWaitMs = 3000;
    EXPECT_EQ(GuardChannelText(channel), "life=500 wait=3000 quiet=0");
    EXPECT_EQ(ParseGuardChannel(GuardChannelText(channel)), channel);
    channel.guardedSince = 18446744073709551615ULL;
    channel.quiet = true;
    EXPECT_EQ(GuardChannelText(channel), "life=500 wait=3000 since=18446744073709551615 quiet=1");
    EXPECT_EQ(ParseGuardChannel(GuardChannelText(channel)), channel);
    channel.report = 88;
    channel.carried = IdleFacts{.periodInput = 98000, .heldMs = 0, .warnedMs = 4000};
    EXPECT_EQ(GuardChannelText(channel),
              "life=500 wait=3000 since=18446744073709551615 quiet=1 report=88 input=98000 "
              "held=0 warned=4000");
    EXPECT_EQ(ParseGuardChannel(GuardChannelText(channel)), channel);
}

TEST(GuardChannel, AnythingElseIsNoChannel) {
    const char* const rows[] = {
        "",
        "wait=60000",         // no event
        "life=4",             // no wait
        "life=4 wait=999",    // waits from 1 s
        "life=4 wait=60001",  // to a minute
        "life=4 wait=1000 quiet=2",
        "life=4 wait=1000 since=-1",
        "life=4 wait=1000 since=18446744073709551616",  // past 64 bits
        "life=0x4 wait=1000",
        "life=4 wait=1000 extra=1",
        "life=4 wait=1000 since",
        "life= wait=1000",
        "life=4\twait=1000",
        "life=4 wait=1000 input=5 held=0",  // the carried facts come all three or not at all
        "life=4 wait=1000 warned=1",
        "life=4 wait=1000 report=-1",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ParseGuardChannel(row), std::nullopt);
    }
    EXPECT_TRUE(ParseGuardChannel("  life=4  wait=1000 ").has_value());
}

// Every SignOfLifeSeconds the service takes gives its guards a wait they accept, and none
// other: a service and a guard that disagreed would replace every guard again and again.
TEST(GuardChannel, TheServiceAndItsGuardsTakeTheSameSignOfLifeSeconds) {
    for (const std::uint64_t seconds : {0ULL, 1ULL, 2ULL, 59ULL, 60ULL, 61ULL, 4294967296ULL}) {
        SCOPED_TRACE(seconds);
        const std::optional<std::uint32_t> waitMs = SignOfLifeWaitMs(seconds);
        EXPECT_EQ(waitMs.has_value(), seconds >= 1 && seconds <= 60);
        const std::string text = "life=4 wait=" + std::to_string(seconds * 1000);
        EXPECT_EQ(ParseGuardChannel(text).has_value(), waitMs.has_value()) << text;
        if (waitMs) {
            EXPECT_EQ(*waitMs, seconds * 1000);
        }
    }
}

}  // namespace
}  // namespace dozewarden
