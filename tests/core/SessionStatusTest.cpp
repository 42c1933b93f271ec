#include <gtest/gtest.h>

#include "service/SessionStatus.h"

namespace dozewarden {
namespace {

ServiceStatus TwoSessions() {
    SessionStatus guarded;
    guarded.sessionId = 2;
    guarded.user = "LAB\\ana";
    guarded.state = "active";
    guarded.guardProcessId = 4242;
    guarded.guardStarted = "2027-01-03 05:00:00";
    guarded.restartsLastHour = 1;
    guarded.reported = true;
    guarded.guarding = "counting";
    guarded.action = {"lock", "computer policy"};
    guarded.limit = {"600", "command line"};
    guarded.warning = {"60", "default"};
    guarded.idleSeconds = 550;
    guarded.warningInSeconds = -10;
    guarded.actionInSeconds = 50;
    guarded.reportAgeSeconds = 1;
    SessionStatus unguarded;
    unguarded.sessionId = 3;
    unguarded.user = "LAB\\ben";
    unguarded.noGuardReason = "the action nothing ran";
    return {"1.1.240.0", 100, {guarded, unguarded}};
}

TEST(SessionStatus, ShowsEachSessionsGuardSettingsAndWhatIsDue) {
    EXPECT_EQ(StatusText(TwoSessions()),
              "Dozewarden 1.1.240.0, service process 100: 2 sessions\n"
              "\n"
              "Session 2 (LAB\\ana, active)\n"
              "  guard:    process 4242, started 2027-01-03 05:00:00; in the last hour 1 restarts, "
              "0 replacements\n"
              "  state:    counting (reported 1 s ago)\n"
              "  action:   lock (computer policy)\n"
              "  limit:    600 s (command line)\n"
              "  warning:  60 s (default)\n"
              "  idle:     550 s\n"
              "  next:     warning shown 10 s ago, action in 50 s\n"
              "\n"
              "Session 3 (LAB\\ben)\n"
              "  guard:    none: the action nothing ran\n");
}

TEST(SessionStatus, JsonHoldsTheSameWithNullsForWhatIsNotKnown) {
    EXPECT_EQ(StatusJson(TwoSessions()),
              "{\"version\": \"1.1.240.0\", \"serviceProcessId\": 100, \"sessions\": [\n"
              "  {\"id\": 2, \"user\": \"LAB\\\\ana\", \"state\": \"active\", \"guard\": "
              "{\"processId\": 4242, \"started\": \"2027-01-03 05:00:00\", \"restartsLastHour\": 1, "
              "\"replacementsLastHour\": 0}, \"report\": {\"ageSeconds\": 1, \"state\": \"counting\", "
              "\"action\": {\"value\": \"lock\", \"source\": \"computer policy\"}, \"limitSeconds\": "
              "{\"value\": \"600\", \"source\": \"command line\"}, \"warningSeconds\": {\"value\": "
              "\"60\", \"source\": \"default\"}, \"idleSeconds\": 550, \"warningInSeconds\": -10, "
              "\"actionInSeconds\": 50}},\n"
              "  {\"id\": 3, \"user\": \"LAB\\\\ben\", \"state\": \"\", \"guard\": null, "
              "\"noGuardReason\": \"the action nothing ran\", \"report\": null}\n"
              "]}\n");
}

}  // namespace
}  // namespace dozewarden
