/*
 * Checks how the state of guards is turned into a status report, first as text and JSON, then from
 * the raw data of a guard. StatusText and StatusJson show the same ServiceStatus, so one sample
 * feeds both and a difference in content would show. StatusOfKept is the step before them: it
 * takes a KeptSession with the guard's last report and the current time, and computes ages and
 * remaining times from tick values in milliseconds.
 */
#include <gtest/gtest.h>

#include "service/SessionStatus.h"

namespace dozewarden {
namespace {

// One session has everything filled in and the other only a user and a reason, so both the full
// and the shortest form of the output are covered.
ServiceStatus TwoSessions() {
    SessionStatus guarded;
    guarded.sessionId = 2;
    guarded.user = "LAB\\ana";
    guarded.state = "active";
    guarded.guardProcessId = 4242;
    guarded.guardStarted = "2027-01-03 05:00:00";
    guarded.restartsLastHour = 1;
    // Marks the report fields as valid. The second session leaves it unset, and its report lines
    // are then left out of the text and become null in JSON.
    guarded.reported = true;
    guarded.guarding = "counting";
    guarded.action = {"lock", "computer policy"};
    guarded.limit = {"600", "command line"};
    guarded.warning = {"60", "default"};
    guarded.idleSeconds = 550;
    // Negative means in the past: -10 is shown as "warning shown 10 s ago", while the positive 50
    // below becomes "action in 50 s".
    guarded.warningInSeconds = -10;
    guarded.actionInSeconds = 50;
    guarded.reportAgeSeconds = 1;
    SessionStatus unguarded;
    unguarded.sessionId = 3;
    unguarded.user = "LAB\\ben";
    unguarded.noGuardReason = "the action nothing ran";
    return {"1.1.240.0", 100, {guarded, unguarded}};
}

// An empty state is dropped from the heading together with its comma, as for session 3.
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

// Backslashes in user names are doubled as JSON requires. Settings keep their values as strings,
// "600", while measured times are numbers. An unknown state is an empty string, whereas a missing
// guard or report is null.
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

// What a guard reported, read some seconds later: its settings with their sources, the
// idle time and what is due, counted from the report's ticks to now.
TEST(SessionStatus, TakesTheGuardsReportAsOfNow) {
    KeptSession kept;
    kept.sessionId = 2;
    kept.guardRunning = true;
    kept.restartsLastHour = 3;
    kept.replacementsLastHour = 1;
    GuardReport report;
    report.checks = 9;
    // Idle time is counted from this tick to now, not to the time of the report: 1550500 - 1000000
    // = 550500 ms, shown as 550 s.
    report.facts.periodInput = 1'000'000;
    // The action is due 600 s after the last input. At 1550500 there are 49500 ms left, which are
    // cut to 49 s.
    report.limitAt = 1'600'000;
    // The warning was due 60 s before the action. That is 10500 ms ago, and rounding down turns
    // -10.5 into -11, not -10.
    report.warningAt = 1'540'000;
    report.warningMs = 60'000;
    report.action = 0;  // lock
    report.limitSeconds = 600;
    // The sources travel as numbers; the expectations below tie 4 to the computer policy, 1 to the
    // command line and 0 to the default.
    report.actionSource = 4;
    report.limitSource = 1;
    report.warningSource = 0;
    report.counting = ReportedCounting::kWarning;
    kept.report = report;
    // 1500 ms before the moment of the status, so the age is given as 1 whole second.
    kept.reportedAt = 1'549'000;

    const SessionStatus status = StatusOfKept(kept, 1'550'500);
    EXPECT_TRUE(status.reported);
    EXPECT_EQ(status.reportAgeSeconds, 1);
    EXPECT_EQ(status.guarding, "the warning shows");
    EXPECT_EQ(status.action, (SettingShown{"lock", "computer policy"}));
    EXPECT_EQ(status.limit, (SettingShown{"600", "command line"}));
    EXPECT_EQ(status.warning, (SettingShown{"60", "default"}));
    EXPECT_EQ(status.idleSeconds, 550);
    EXPECT_EQ(status.warningInSeconds, -11) << "shown 10.5 s ago";
    EXPECT_EQ(status.actionInSeconds, 49);
    EXPECT_EQ(status.restartsLastHour, 3);

    // A time of 0 means that nothing is due. It must give no value at all; as a tick it would show
    // an action long overdue.
    report.counting = ReportedCounting::kExempt;
    report.limitAt = 0;
    report.warningAt = 0;
    // The kept session holds its own copy of the report, so the changes have to be assigned again
    // to take effect.
    kept.report = report;
    const SessionStatus exempt = StatusOfKept(kept, 1'550'500);
    EXPECT_EQ(exempt.guarding, "exempt (ExemptGroups)");
    EXPECT_EQ(exempt.actionInSeconds, std::nullopt);
    EXPECT_EQ(exempt.warningInSeconds, std::nullopt);

    // Without a running guard and a report, the reason is passed on unchanged and nothing is
    // computed.
    KeptSession none;
    none.sessionId = 4;
    none.noGuardReason = "a start failed; it is tried again";
    const SessionStatus unguarded = StatusOfKept(none, 1'550'500);
    EXPECT_FALSE(unguarded.reported);
    EXPECT_EQ(unguarded.noGuardReason, none.noGuardReason);
}

}  // namespace
}  // namespace dozewarden
