/*
 * Feeds made-up facts to the functions that judge an installation and compares the verdict and the
 * text of what was seen. Each fact is wrapped in an Observed, either read or failed with the call
 * and its error, and goes in with a CheckPlace that tells what could be read there. The judged
 * lines then meet in a FieldReport, which turns them into an exit code, plain text, JSON and a
 * summary. The tests share just a few constants, so each can change its own facts freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/FieldCheck.h"
#include "service/SessionStatus.h"

namespace dozewarden {
namespace {

// The first flag is elevation and the second is Wine. The Wine place is elevated too, so a
// kCannotCheck there comes from Wine itself and not from missing rights.
const CheckPlace kWindowsAdmin{true, false};
const CheckPlace kWine{true, true};
const CheckPlace kNotElevated{false, false};

// The list JudgePrivileges compares with. The rows below show that the order does not matter,
// while one name too many, one missing or none at all fails.
const std::vector<std::string> kUsed = {"SeTcbPrivilege", "SeAssignPrimaryTokenPrivilege",
                                        "SeIncreaseQuotaPrivilege", "SeShutdownPrivilege"};

// Gives count equal restart actions, so Restarts(3) is a list of three. count must not be
// negative: the cast to size_t would turn it into a huge length.
std::vector<RecoveryAction> Restarts(int count) {
    return std::vector<RecoveryAction>(static_cast<std::size_t>(count), {kActionRestart, 5000});
}

// Each check's faults, as an administrator's real Windows would report them, say FAIL;
// the configuration the installer and the service set says PASS.
TEST(FieldCheck, EachServiceFaultFailsAndTheInstalledConfigurationPasses) {
    // line is judged while the table is built, so the judging is over before the loop starts; the
    // loop merely compares.
    struct Row {
        std::string what;
        CheckLine line;
        Verdict expected;
    };
    // A faulty row differs from the good row of the same check in its observed fact, so a wrong
    // verdict points at that fact. The lone quote and the empty quotes followed by x both begin
    // with a quote yet name no program, so looking at the first character is not enough to pass a
    // path.
    const std::vector<Row> rows = {
        {"automatic start", JudgeStartType(kWindowsAdmin, Observed<std::uint32_t>::Of(2)),
         Verdict::kPass},
        {"demand start", JudgeStartType(kWindowsAdmin, Observed<std::uint32_t>::Of(3)),
         Verdict::kFail},
        {"quoted path",
         JudgeImagePath(kWindowsAdmin, Observed<std::string>::Of(
                                           "\"C:\\Program Files\\Dozewarden\\dozewarden-service.exe\"")),
         Verdict::kPass},
        {"unquoted path",
         JudgeImagePath(kWindowsAdmin, Observed<std::string>::Of(
                                           "C:\\Program Files\\Dozewarden\\dozewarden-service.exe")),
         Verdict::kFail},
        {"a lone quote", JudgeImagePath(kWindowsAdmin, Observed<std::string>::Of("\"")),
         Verdict::kFail},
        {"empty quotes", JudgeImagePath(kWindowsAdmin, Observed<std::string>::Of("\"\" x")),
         Verdict::kFail},
        {"the privileges it uses, in any order",
         JudgePrivileges(kWindowsAdmin,
                         Observed<std::vector<std::string>>::Of(
                             {"SeShutdownPrivilege", "SeTcbPrivilege",
                              "SeIncreaseQuotaPrivilege", "SeAssignPrimaryTokenPrivilege"}),
                         kUsed),
         Verdict::kPass},
        {"a privilege left on",
         JudgePrivileges(kWindowsAdmin,
                         Observed<std::vector<std::string>>::Of(
                             {"SeTcbPrivilege", "SeAssignPrimaryTokenPrivilege",
                              "SeIncreaseQuotaPrivilege", "SeShutdownPrivilege",
                              "SeDebugPrivilege"}),
                         kUsed),
         Verdict::kFail},
        {"none listed: all of LocalSystem's",
         JudgePrivileges(kWindowsAdmin, Observed<std::vector<std::string>>::Of({}), kUsed),
         Verdict::kFail},
        {"a privilege missing",
         JudgePrivileges(kWindowsAdmin,
                         Observed<std::vector<std::string>>::Of({"SeTcbPrivilege"}), kUsed),
         Verdict::kFail},
        {"service SID", JudgeSidType(kWindowsAdmin, Observed<std::uint32_t>::Of(1)),
         Verdict::kPass},
        {"no service SID", JudgeSidType(kWindowsAdmin, Observed<std::uint32_t>::Of(0)),
         Verdict::kFail},
        {"restarts on every failure",
         JudgeRecovery(kWindowsAdmin, Observed<std::vector<RecoveryAction>>::Of(Restarts(3)),
                       Observed<bool>::Of(true)),
         Verdict::kPass},
        {"restarts on crashes only",
         JudgeRecovery(kWindowsAdmin, Observed<std::vector<RecoveryAction>>::Of(Restarts(3)),
                       Observed<bool>::Of(false)),
         Verdict::kFail},
        {"no recovery",
         JudgeRecovery(kWindowsAdmin, Observed<std::vector<RecoveryAction>>::Of({}),
                       Observed<bool>::Of(true)),
         Verdict::kFail},
        {"a reboot among the actions",
         JudgeRecovery(kWindowsAdmin,
                       Observed<std::vector<RecoveryAction>>::Of({{kActionRestart, 5000}, {2, 0}}),
                       Observed<bool>::Of(true)),
         Verdict::kFail},
    };
    for (const auto& row : rows) {
        // Puts the judge's own text into the trace, so a wrong verdict shows at once what the
        // judge took the fact for.
        SCOPED_TRACE(row.what + ": " + row.line.seen);
        EXPECT_EQ(row.line.verdict, row.expected);
        // A passing line needs a text too, because the report prints what was seen beside its
        // verdict.
        EXPECT_FALSE(row.line.seen.empty());
    }
}

// A fact that cannot be read is never a pass: under Wine and without elevation it cannot
// be checked, and where an administrator should have read it, it fails.
TEST(FieldCheck, AnUnreadFactIsNeverAPass) {
    // The same failed observation is judged in three places below, so the place alone decides
    // between kCannotCheck and kFail.
    const auto refused = Observed<std::vector<std::string>>::Failed("QueryServiceConfig2W", 124);
    EXPECT_EQ(JudgePrivileges(kWine, refused, kUsed).verdict, Verdict::kCannotCheck);
    // The verdict does not tell why a check was impossible, so the text has to name Wine here and
    // the missing elevation below.
    EXPECT_NE(JudgePrivileges(kWine, refused, kUsed).seen.find("Wine"), std::string::npos);
    EXPECT_EQ(JudgePrivileges(kNotElevated, refused, kUsed).verdict, Verdict::kCannotCheck);
    EXPECT_NE(JudgePrivileges(kNotElevated, refused, kUsed).seen.find("not elevated"),
              std::string::npos);
    // Nothing excuses an unread fact here, so it fails, and the call with its error number must
    // reach the text for someone to follow it up.
    const CheckLine onWindows = JudgePrivileges(kWindowsAdmin, refused, kUsed);
    EXPECT_EQ(onWindows.verdict, Verdict::kFail);
    EXPECT_NE(onWindows.seen.find("QueryServiceConfig2W failed with error 124"), std::string::npos);

    // This check takes two observations, and one unread is enough to hold back the pass: the three
    // restarts were read well, but the flag was not.
    EXPECT_EQ(JudgeRecovery(kWine, Observed<std::vector<RecoveryAction>>::Of(Restarts(3)),
                            Observed<bool>::Failed("QueryServiceConfig2W", 124))
                  .verdict,
              Verdict::kCannotCheck);
    // What Wine cannot keep is not taken from it even when it answers.
    EXPECT_EQ(JudgeFolderWriters(kWine, "C:\\Program Files\\Dozewarden",
                                 Observed<std::vector<FolderWriter>>::Of({}))
                  .verdict,
              Verdict::kCannotCheck);
}

// Changes one InstalledFile step by step, so later file checks build on the earlier changes; the
// folder, event source and template checks that follow stand on their own.
TEST(FieldCheck, FilesFolderEventSourceAndTemplate) {
    // This unsigned file passes with the wanted version, so a missing signature is no fault by
    // itself, while the broken one set below is.
    InstalledFile file{"dozewarden.exe", true, "1.1.230.0", InstalledFile::Signature::kUnsigned, ""};
    EXPECT_EQ(JudgeFile(kWindowsAdmin, file, "1.1.230.0").verdict, Verdict::kPass);
    // The versions differ by one in the third part, 230 against 231, and that is enough to fail.
    EXPECT_EQ(JudgeFile(kWindowsAdmin, file, "1.1.231.0").verdict, Verdict::kFail);
    file.signature = InstalledFile::Signature::kBroken;
    file.signatureText = "TRUST_E_BAD_DIGEST";
    EXPECT_EQ(JudgeFile(kWindowsAdmin, file, "1.1.230.0").verdict, Verdict::kFail);
    file.present = false;
    // The broken signature is still set, so the exact text also shows that a missing file is
    // reported as missing and nothing else.
    EXPECT_EQ(JudgeFile(kWindowsAdmin, file, "1.1.230.0").seen, "missing");

    // Takes the list by value and moves it on, so each call can pass a braced list without naming
    // the Observed type again.
    const auto writers = [](std::vector<FolderWriter> list) {
        return Observed<std::vector<FolderWriter>>::Of(std::move(list));
    };
    // The flag beside each name is true for the two accounts that may write. The next case adds
    // Users with false, and that one entry fails the whole folder.
    EXPECT_EQ(JudgeFolderWriters(kWindowsAdmin, "C:\\P",
                                 writers({{"NT AUTHORITY\\SYSTEM", true},
                                          {"BUILTIN\\Administrators", true}}))
                  .verdict,
              Verdict::kPass);
    const CheckLine usersWrite = JudgeFolderWriters(
        kWindowsAdmin, "C:\\P", writers({{"BUILTIN\\Administrators", true}, {"BUILTIN\\Users", false}}));
    EXPECT_EQ(usersWrite.verdict, Verdict::kFail);
    EXPECT_NE(usersWrite.seen.find("BUILTIN\\Users may write"), std::string::npos);

    // Unlike the folder's writers, the event source gets a firm verdict under Wine: a path with no
    // unresolved ids passes, and an empty path fails.
    EXPECT_EQ(JudgeEventSource(kWine, Observed<EventSourceFacts>::Of({"C:\\d.exe", {}})).verdict,
              Verdict::kPass);
    EXPECT_EQ(JudgeEventSource(kWine, Observed<EventSourceFacts>::Of({"", {}})).verdict,
              Verdict::kFail);
    const CheckLine unresolved =
        JudgeEventSource(kWine, Observed<EventSourceFacts>::Of({"C:\\d.exe", {1055, 1080}}));
    EXPECT_EQ(unresolved.verdict, Verdict::kFail);
    // The unresolved ids are joined in the order given, 1055 before 1080, so the reader learns
    // which entries would lack their text.
    EXPECT_NE(unresolved.seen.find("1055, 1080"), std::string::npos);

    // The list counts against the template: empty passes, and a single file name in it fails.
    EXPECT_EQ(JudgeTemplate(kWine, {}).verdict, Verdict::kPass);
    EXPECT_EQ(JudgeTemplate(kWine, {"en-US\\dozewarden.adml"}).verdict, Verdict::kFail);
}

TEST(FieldCheck, OneGuardInEachSessionWithAUserAndNoneElsewhere) {
    using Sessions = std::vector<SessionFacts>;
    // Each session is given as its id, its user and the process ids of its guards. An empty user
    // stands for a session with nobody logged on.
    struct Row {
        std::string what;
        CheckPlace place;
        Sessions sessions;
        Verdict expected;
    };
    // A pass needs exactly one process id where there is a user and none where there is not. With
    // no user anywhere, or no sessions listed, the verdict is kCannotCheck instead of kPass,
    // because no guard was there to prove the rule.
    const std::vector<Row> rows = {
        {"one each", kWindowsAdmin, {{0, "", {}}, {1, "LAB\\ana", {400}}, {2, "LAB\\ben", {500}}},
         Verdict::kPass},
        {"a second guard", kWindowsAdmin, {{1, "LAB\\ana", {400, 401}}}, Verdict::kFail},
        {"a session without one", kWindowsAdmin,
         {{1, "LAB\\ana", {400}}, {2, "LAB\\ben", {}}}, Verdict::kFail},
        {"a guard in session 0", kWindowsAdmin, {{0, "", {12}}, {1, "LAB\\ana", {400}}},
         Verdict::kFail},
        {"a guard at the logon screen", kWindowsAdmin, {{3, "", {12}}}, Verdict::kFail},
        {"nobody logged on", kWindowsAdmin, {{0, "", {}}}, Verdict::kCannotCheck},
        {"Wine lists no sessions", kWine, {}, Verdict::kCannotCheck},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const CheckLine line = JudgeGuards(row.place, Observed<Sessions>::Of(row.sessions));
        EXPECT_EQ(line.verdict, row.expected) << line.seen;
    }
}

// The service's own view, as `status` answers it: a guard whose last check is older than
// twice its longest wait is silent, a start that keeps failing leaves a session unguarded,
// and "nothing" is the configured end of the guarding.
TEST(FieldCheck, TheServicesViewFailsASilentGuardAndASessionItCannotGuard) {
    // Three sessions in the states that are in order: a guard that reported lately, a session left
    // without a guard by the action nothing, and a guard too young to have reported.
    ServiceStatus status;
    status.sessions.resize(3);
    status.sessions[0].sessionId = 1;
    status.sessions[0].guardProcessId = 400;
    status.sessions[0].reported = true;
    status.sessions[0].reportAgeSeconds = 59;
    status.sessions[1].sessionId = 2;
    status.sessions[1].noGuardReason = "the action nothing ran: no guard until the next logon";
    status.sessions[2].sessionId = 3;
    status.sessions[2].guardProcessId = 500;  // just started: no report yet
    // Sends the status through its text form and back, so the sessions judged below are what a
    // reader of that text gets, and a field lost on the way shows here first.
    const auto parsed = ParseServiceViewLines(ServiceViewLines(status));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 3U);
    EXPECT_EQ((*parsed)[0].reportAgeSeconds, 59);
    EXPECT_EQ((*parsed)[1].noGuardReason, status.sessions[1].noGuardReason);
    // The missing report must stay missing through the text. Read back as a report with some age,
    // it would be judged as one.
    EXPECT_FALSE((*parsed)[2].reported);
    using Sessions = std::vector<SessionStatus>;
    EXPECT_EQ(JudgeServiceView(kWine, Observed<Sessions>::Of(*parsed), 130).verdict, Verdict::kPass);

    // Starts again from the good list, so the age alone brings the failure: 131 is one past the
    // 130 passed in, while 59 passed above.
    Sessions silent = *parsed;
    silent[0].reportAgeSeconds = 131;
    EXPECT_EQ(JudgeServiceView(kWindowsAdmin, Observed<Sessions>::Of(silent), 130).verdict,
              Verdict::kFail);
    Sessions failing = *parsed;
    // The session has no guard in either case; the reason text decides. The configured end passed
    // above, and a start that is being retried fails.
    failing[1].noGuardReason = "a start failed; it is tried again";
    EXPECT_EQ(JudgeServiceView(kWindowsAdmin, Observed<Sessions>::Of(failing), 130).verdict,
              Verdict::kFail);
    // The view itself could not be had. For an administrator that is a failure, while without
    // elevation, as in the next case, it cannot be checked.
    EXPECT_EQ(JudgeServiceView(kWindowsAdmin,
                               Observed<Sessions>::Failed("the service is not running", 0), 130)
                  .verdict,
              Verdict::kFail);
    EXPECT_EQ(JudgeServiceView(kNotElevated,
                               Observed<Sessions>::Failed("Only an administrator can ask", 0), 130)
                  .verdict,
              Verdict::kCannotCheck);

    // In turn: lines with too few fields, a session id that is no number, an age of -2, and a last
    // line without its line end. The whole answer is refused each time, so a reply cut short is
    // not judged by the part that arrived.
    for (const char* bad : {"1\t400\t59\n2\t0\n", "x\t1\t2\t\n", "1\t2\t-2\t\n", "1\t2\t3\t"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseServiceViewLines(bad), std::nullopt);
    }
}

TEST(FieldCheck, EveryRightGrantedToTheUserFailsAndOnlyAnAccessDeniedPasses) {
    UserRequests ana{1, "LAB\\ana", "", {}};
    for (const Request request : {Request::kTerminate, Request::kSuspend, Request::kWriteMemory,
                                  Request::kAdjustToken, Request::kWritePolicy,
                                  Request::kSignalObjects, Request::kChangeThreads}) {
        // Not granted with error 5, which is access denied: the outcome that proves the right was
        // refused.
        ana.outcomes.push_back({request, false, 5, false});
    }
    std::vector<CheckLine> lines = JudgeUserRequests(kWindowsAdmin, {ana}, true);
    // One line for each request, in the order of the outcomes. The indexes used below rely on that
    // order.
    ASSERT_EQ(lines.size(), 7u);
    for (const auto& line : lines) EXPECT_EQ(line.verdict, Verdict::kPass) << line.name;

    ana.outcomes[0] = {Request::kTerminate, true, 0, false};  // a descriptor that grants it
    // Neither this outcome nor the next was granted, but they differ: error 2 with the last flag
    // set passes, while error 87 with it clear proves no refusal and so cannot be checked.
    ana.outcomes[5] = {Request::kSignalObjects, false, 2, true};
    ana.outcomes[3] = {Request::kAdjustToken, false, 87, false};
    lines = JudgeUserRequests(kWindowsAdmin, {ana}, true);
    EXPECT_EQ(lines[0].verdict, Verdict::kFail);
    EXPECT_EQ(lines[0].name, "protection: end the guard (session 1, LAB\\ana)");
    EXPECT_EQ(lines[5].verdict, Verdict::kPass);
    EXPECT_EQ(lines[3].verdict, Verdict::kCannotCheck);

    // The outcomes still hold the granted kTerminate, yet each of these three cases gives a single
    // line that names why nothing was judged.
    for (const auto& [place, anyone, why] :
         {std::tuple{kWine, true, "Wine"}, std::tuple{kNotElevated, true, "not elevated"},
          std::tuple{kWindowsAdmin, false, "no user logged on"}}) {
        SCOPED_TRACE(why);
        lines = JudgeUserRequests(place, {ana}, anyone);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].verdict, Verdict::kCannotCheck);
        EXPECT_NE(lines[0].seen.find(why), std::string::npos);
    }
    // Without a token there are no outcomes to judge. The single line keeps this session from
    // dropping out of the report unnoticed.
    const UserRequests noToken{2, "LAB\\ben", "OpenProcessToken failed with error 5", {}};
    lines = JudgeUserRequests(kWindowsAdmin, {noToken}, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].verdict, Verdict::kCannotCheck);
}

TEST(FieldCheck, TheReportExitsZeroOnlyWithoutAFailureAndPrintsJson) {
    FieldReport report;
    report.Add({"service: start type", Verdict::kPass, "automatic"});
    // The quotes and the line end in this text are there for the two forms below: plain text
    // prints them as they are, JSON has to escape them.
    report.Add({"protection: the user is refused", Verdict::kCannotCheck, "Wine: \"none\"\n"});
    // A check that could not be made does not spoil the exit code; the kFail added further down
    // turns it into 1.
    EXPECT_EQ(report.ExitCode(), 0);
    EXPECT_EQ(report.Text(),
              "PASS         service: start type: automatic\n"
              "CANNOT CHECK protection: the user is refused: Wine: \"none\"\n\n"
              "1 passed, 0 failed, 1 could not be checked.\n");
    EXPECT_EQ(report.Json("1.1.5"),
              "{\"version\": \"1.1.5\", \"result\": \"pass\", \"counts\": {\"pass\": 1, "
              "\"fail\": 0, \"cannotCheck\": 1}, \"checks\": [\n"
              "  {\"name\": \"service: start type\", \"verdict\": \"PASS\", \"seen\": "
              "\"automatic\"},\n"
              "  {\"name\": \"protection: the user is refused\", \"verdict\": \"CANNOT CHECK\", "
              "\"seen\": \"Wine: \\\"none\\\"\\n\"}\n]}\n");
    report.Add({"installation: dozewarden.exe", Verdict::kFail, "missing"});
    EXPECT_EQ(report.ExitCode(), 1);
    EXPECT_NE(report.Json("1.1.5").find("\"result\": \"fail\""), std::string::npos);
    const std::string summary = report.SummaryText("1.1.5");
    EXPECT_NE(summary.find("1 checks passed, 1 failed, 1 could not be checked."), std::string::npos);
    EXPECT_NE(summary.find("FAIL installation: dozewarden.exe: missing"), std::string::npos);
    // The summary spells out the failure but leaves the passed check to the count, so its name
    // must not appear.
    EXPECT_EQ(summary.find("start type"), std::string::npos);
    EXPECT_EQ(JsonString(std::string("a\x01\\", 3)), "\"a\\u0001\\\\\"");
}

}  // namespace
}  // namespace dozewarden
