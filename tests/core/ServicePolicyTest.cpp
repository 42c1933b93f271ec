/*
 * Feeds stored policy values from in-memory maps through ReadMachinePolicy and checks the policy,
 * the limits, the warnings and the message texts that come out. MapReader supplies the values; the
 * resulting MachinePolicy then goes to ServiceSettingsWarning, DisconnectedLimit or the text
 * functions. The first two tests are tables whose rows build on each other's rules, such as the
 * two-character minimum for a number. The last one compares whole messages, so changed wording in
 * them breaks it on purpose.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "service/CleanupTexts.h"
#include "service/ServicePolicy.h"

namespace dozewarden {
namespace {

using Values = std::map<std::string, std::string>;

// Answers an unknown name with an empty string, so the policy code under test sees a value that is
// not set as an empty one.
class MapReader final : public StoredValueReader {
public:
    explicit MapReader(Values values) : values_(std::move(values)) {}
    std::string ReadValue(std::string_view name) override {
        // The map has no transparent comparison, so the view must become a string before the
        // lookup.
        const auto found = values_.find(std::string(name));
        return found == values_.end() ? std::string() : found->second;
    }

private:
    std::map<std::string, std::string> values_;
};

// Blanks around a word or number are dropped, but the case of an action word counts: " reboot " is
// taken while "Shutdown" leaves the action at kNothing with a warning. The countdown is on only
// with a real action and positive seconds.
TEST(ServicePolicy, TakesTheValuesByTheStoredRulesAndOnlyExactActionWords) {
    struct Row {
        std::string what;
        std::map<std::string, std::string> computer;
        NoUserAction action;
        std::int64_t noUserSeconds;
        bool noUserOn;
        bool warned;
    };
    // "&h000E10" is read as hexadecimal: 0xE10 is 3584 + 16 = 3600 seconds. Below a minute, two
    // results differ: 59 is raised to 60 and stays on, while -60 is kept as it is and means off.
    // "9" fails for its length alone, not for its size, so it leaves 0 instead of being raised.
    const Row rows[] = {
        {"nothing set: off, no warning", {}, NoUserAction::kNothing, 0, false, false},
        {"shutdown after an hour, as REG_DWORD",
         {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "&h000E10"}},
         NoUserAction::kShutdown, 3600, true, false},
        {"reboot with blanks around, seconds as text",
         {{"NoUserAction", " reboot "}, {"NoUserSeconds", " 600 "}},
         NoUserAction::kReboot, 600, true, false},
        {"an action word in capitals is no action",
         {{"NoUserAction", "Shutdown"}, {"NoUserSeconds", "600"}},
         NoUserAction::kNothing, 600, false, true},
        {"nothing is a word, not a warning", {{"NoUserAction", "nothing"}},
         NoUserAction::kNothing, 0, false, false},
        {"an action without seconds is off and warned",
         {{"NoUserAction", "shutdown"}}, NoUserAction::kShutdown, 0, false, true},
        {"a one-character number is not taken",
         {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "9"}},
         NoUserAction::kShutdown, 0, false, true},
        {"a negative number is taken and is off",
         {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "-60"}},
         NoUserAction::kShutdown, -60, false, true},
        {"no number at all", {{"NoUserAction", "reboot"}, {"NoUserSeconds", "soon"}},
         NoUserAction::kReboot, 0, false, true},
        {"below a minute: raised to one, and warned",
         {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "59"}},
         NoUserAction::kShutdown, 60, true, true},
        {"a minute exactly", {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "60"}},
         NoUserAction::kShutdown, 60, true, false},
    };
    for (const Row& row : rows) {
        // The trace names the row in a failure message, since the expectations below are the same
        // lines for all rows.
        SCOPED_TRACE(row.what);
        MapReader computer(row.computer);
        const MachinePolicy policy = ReadMachinePolicy(computer);
        EXPECT_EQ(policy.noUserAction, row.action);
        EXPECT_EQ(policy.noUserSeconds.seconds, row.noUserSeconds);
        EXPECT_EQ(policy.NoUserOn(), row.noUserOn);
        // A warning does not follow from being on or off: 59 gives on with a warning, 60 gives on
        // without one, and an unset policy gives off without one.
        EXPECT_EQ(ServiceSettingsWarning(policy).has_value(), row.warned);
    }
}

// The order of the sources matters more than the values: as soon as the computer policy holds a
// number, even zero, the user's value no longer counts.
TEST(ServicePolicy, DisconnectedSecondsComesFromTheComputerPolicyElseTheUsersPolicy) {
    // The rows below hold references and pointers to these readers, so the readers must be named
    // objects that outlive the table.
    MapReader none(Values{});
    MapReader computerOn(Values{{"DisconnectedSeconds", "7200"}});
    // Written with two digits because a one-character number is not taken. A plain "0" would count
    // as not set and let the user's 900 through, which is the opposite of what this row checks.
    MapReader computerZero(Values{{"DisconnectedSeconds", "00"}});
    MapReader user(Values{{"DisconnectedSeconds", "900"}});
    MapReader userBad(Values{{"DisconnectedSeconds", "x1"}});
    // Again two characters, so that 5 is accepted as a number first and can then be raised to 60.
    MapReader computerLow(Values{{"DisconnectedSeconds", "05"}});
    MapReader userLow(Values{{"DisconnectedSeconds", "10"}});
    // The user's reader is a pointer because null is a case of its own: the user's policy cannot
    // be read, and the limit then stays off. In the expected limit, a third number is the stored
    // value before it was raised, as in {60, kComputerPolicy, 5}.
    struct Row {
        std::string what;
        StoredValueReader& computer;
        StoredValueReader* user;
        PolicySeconds limit;
    };
    const Row rows[] = {
        {"neither: off", none, &none, {}},
        {"the user's policy where the computer sets none", none, &user,
         {900, SettingSource::kUserPolicy}},
        {"the computer's wins", computerOn, &user, {7200, SettingSource::kComputerPolicy}},
        {"a computer 0 keeps the user's from turning it on", computerZero, &user,
         {0, SettingSource::kComputerPolicy}},
        {"the user's policy cannot be read", none, nullptr, {}},
        {"the user's value is no number", none, &userBad, {}},
        {"the computer's 5 s count as a minute", computerLow, &user,
         {60, SettingSource::kComputerPolicy, 5}},
        {"the user's 10 s count as a minute", none, &userLow, {60, SettingSource::kUserPolicy, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The computer policy is read first and handed over as a finished MachinePolicy; the
        // user's reader is passed on unread, so DisconnectedLimit decides whether it is needed.
        EXPECT_EQ(DisconnectedLimit(ReadMachinePolicy(row.computer), row.user), row.limit);
    }
}

// Durations go in as milliseconds and settings as seconds, and both can stand in one message.
TEST(CleanupTexts, NameTheSettingsTheDurationsAndTheFailures) {
    MapReader computer(Values{{"NoUserAction", "reboot"},
                        {"NoUserSeconds", "3600"},
                        {"DisconnectedSeconds", "7200"}});
    const MachinePolicy policy = ReadMachinePolicy(computer);
    EXPECT_EQ(ServiceSettingsText(policy, ServiceSettingsOccasion::kStart),
              "Dozewarden service settings in effect, each with its source (default or computer "
              "policy; a DisconnectedSeconds that the computer policy does not set comes from "
              "the policy of each disconnected session's user):\r\n\r\n"
              "NoUserAction=\"reboot\" (computer policy)\r\n"
              "NoUserSeconds=3600 (computer policy)\r\n"
              "DisconnectedSeconds=7200 (computer policy)");
    // Not an action word, yet the settings text must show what is stored. Its inner quotes are
    // escaped so that the value's end stays recognizable in the entry.
    MapReader odd(Values{{"NoUserAction", "off \"now\""}});
    EXPECT_NE(ServiceSettingsText(ReadMachinePolicy(odd), ServiceSettingsOccasion::kChanged)
                  .find("changed while running; now in effect"),
              std::string::npos);
    EXPECT_NE(ServiceSettingsText(ReadMachinePolicy(odd), ServiceSettingsOccasion::kStart)
                  .find("NoUserAction=\"off \\\"now\\\"\" (computer policy)\r\n"),
              std::string::npos);
    // 3725000 ms are 3725 s, or 62 minutes and 5 seconds; minutes are not turned into hours. The
    // limit in brackets comes from the policy, not from the measured time.
    EXPECT_EQ(NoUserActionText(policy, 3725000),
              "Nobody has been logged on to this computer for 62 minutes 5 seconds "
              "(NoUserSeconds=3600), and no guard runs. This computer will now be RESTARTED.");
    EXPECT_EQ(NoUserActionFailedText(NoUserAction::kShutdown,
                                     {"InitiateShutdownW", 5, "Access is denied."}, 60000),
              "The shutdown of this computer failed: InitiateShutdownW failed with error 5: "
              "Access is denied.. The service tries again in 1 minute while nobody logs on.");
    // The measured time and the limit may differ: 7201000 ms give 120 minutes 1 second against a
    // limit of 7200. The source is named because the limit may come from either policy.
    EXPECT_EQ(DisconnectedLogOffText(3, "LAB\\alice", 7201000, {7200, SettingSource::kUserPolicy}),
              "Session 3 (LAB\\alice) has been disconnected for 120 minutes 1 second "
              "(DisconnectedSeconds=7200, user policy). Its user will now be LOGGED OFF.");
    // With an empty system message the sentence ends after the error number, without a colon.
    EXPECT_EQ(DisconnectedLogOffFailedText(3, "LAB\\alice", {"WTSLogoffSession", 1, ""}, 60000),
              "The disconnected session 3 (LAB\\alice) could not be logged off: WTSLogoffSession "
              "failed with error 1. The service tries again in 1 minute while the session stays "
              "disconnected.");
    // DisconnectedLogOffWhat supplies the subject of the sentence. The 60000 ms are counted from
    // the first failed attempt, not from the previous one.
    EXPECT_EQ(ServiceRetrySucceededText(DisconnectedLogOffWhat(3, "LAB\\alice"), 2, 60000),
              "The log-off of the disconnected session 3 (LAB\\alice) was accepted at attempt 2, "
              "1 minute after the first attempt failed.");
}

}  // namespace
}  // namespace dozewarden
