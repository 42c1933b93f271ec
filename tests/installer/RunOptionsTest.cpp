#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "customaction/RunOptions.h"
#include "settings/CommandLine.h"
#include "settings/Settings.h"

namespace dozewarden::installer {
namespace {

const OptionProperties kNone{};

struct AcceptedCase {
    OptionProperties given;
    std::string options;
};

TEST(RunOptions, UsableValuesBecomeOptionsInOrder) {
    const std::vector<AcceptedCase> cases = {
        {{}, ""},
        {{"lock", "600", "120", "true"}, " L:lock T:600 I:120 S:true"},
        {{"", "", "30", ""}, " I:30"},
        {{"Logout", "", "", "FALSE"}, " L:logout S:false"},
        {{"REBOOT"}, " L:reboot"},
        {{"shutdown"}, " L:shutdown"},
        {{"nothing"}, " L:nothing"},
        {{"", "0600", "0"}, " T:600 I:0"},
        {{"", "2147483647", "0000"}, " T:2147483647 I:0"},
        // 0 passes as before; 60 is the least other limit.
        {{"", "0"}, " T:0"},
        {{"", "060"}, " T:60"},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE("expected \"" + c.options + "\"");
        const RunOptions result = ComposeRunOptions(c.given, kNone);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.text, c.options);
    }
}

struct RejectedCase {
    OptionProperties given;
    std::string error;
};

TEST(RunOptions, UnusableValueIsNamedAndGivesNoOption) {
    // The words of the program's action table, in its order.
    const std::string action =
        "\" but must be lock, logout, nothing, reboot, shutdown or disconnect.";
    const std::string seconds = "\" but must be a whole number of seconds from 0 to 2147483647.";
    const std::string limit =
        "\" but must be 0 or a whole number of seconds from 60 to 2147483647.";
    const std::string boolean = "\" but must be true or false.";
    const std::vector<RejectedCase> cases = {
        {{"explode"}, "IDLEACTION is \"explode" + action},
        {{"lock T:0"}, "IDLEACTION is \"lock T:0" + action},
        {{" lock"}, "IDLEACTION is \" lock" + action},
        {{"logoff"}, "IDLEACTION is \"logoff" + action},
        {{"", "abc"}, "TIMEOUT is \"abc" + limit},
        {{"", "60 L:nothing"}, "TIMEOUT is \"60 L:nothing" + limit},
        {{"", "1.5"}, "TIMEOUT is \"1.5" + limit},
        {{"", "+5"}, "TIMEOUT is \"+5" + limit},
        {{"", "&H10"}, "TIMEOUT is \"&H10" + limit},
        {{"", "-"}, "TIMEOUT is \"-" + limit},
        {{"", "2147483648"}, "TIMEOUT is \"2147483648" + limit},
        {{"", "-2147483649"}, "TIMEOUT is \"-2147483649" + limit},
        // A negative limit acts at the first idle check: never from an install.
        {{"", "-5"}, "TIMEOUT is \"-5" + limit},
        {{"", "-0"}, "TIMEOUT is \"-0" + limit},
        // Below the least idle limit a deployment takes: a typo of minutes for seconds.
        {{"", "30"}, "TIMEOUT is \"30" + limit},
        {{"", "1"}, "TIMEOUT is \"1" + limit},
        {{"", "059"}, "TIMEOUT is \"059" + limit},
        {{"", "", "-1"}, "WARNING is \"-1" + seconds},
        {{"", "", "-2147483648"}, "WARNING is \"-2147483648" + seconds},
        {{"", "99999999999999999999999"}, "TIMEOUT is \"99999999999999999999999" + limit},
        {{"", "", "60:"}, "WARNING is \"60:" + seconds},
        {{"", "", " 60"}, "WARNING is \" 60" + seconds},
        {{"", "", "", "maybe"}, "HIDE is \"maybe" + boolean},
        {{"", "", "", "1"}, "HIDE is \"1" + boolean},
        {{"", "", "", "true S:false"}, "HIDE is \"true S:false" + boolean},
    };
    for (const RejectedCase& c : cases) {
        SCOPED_TRACE(c.error);
        const RunOptions result = ComposeRunOptions(c.given, kNone);
        EXPECT_EQ(result.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(result.text, "");
    }
}

TEST(RunOptions, EveryUnusableValueIsNamed) {
    const RunOptions result = ComposeRunOptions({"explode", "600", "abc", "maybe"}, kNone);
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_TRUE(result.errors[0].starts_with("IDLEACTION is \"explode\""));
    EXPECT_TRUE(result.errors[1].starts_with("WARNING is \"abc\""));
    EXPECT_TRUE(result.errors[2].starts_with("HIDE is \"maybe\""));
}

struct EarlierCase {
    const char* name;
    OptionProperties given;
    OptionProperties earlier;
    std::string options;
};

TEST(RunOptions, PropertyNotGivenKeepsTheEarlierOption) {
    const std::vector<EarlierCase> cases = {
        {"all kept", {}, {"lock", "600", "120", "true"}, " L:lock T:600 I:120 S:true"},
        {"given wins", {"", "900"}, {"lock", "600"}, " L:lock T:900"},
        {"given adds", {"", "", "", "true"}, {"", "600"}, " T:600 S:true"},
        {"unusable earlier dropped", {}, {"explode", "1.5", "30", "maybe"}, " I:30"},
        {"negative earlier dropped", {}, {"lock", "-5", "-1"}, " L:lock"},
        // A short limit written by hand stays: only a TIMEOUT given has the floor.
        {"kept in its written form", {}, {"LOCK", "007"}, " L:lock T:7"},
    };
    for (const EarlierCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOptions result = ComposeRunOptions(c.given, c.earlier);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.text, c.options);
    }
}

TEST(RunOptions, ArgumentsFollowTheProgramPathAsTheStartUpCodeFindsThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("C:\Program Files\Dozewarden\dozewarden.exe" L:lock T:600)", "L:lock T:600"},
        {R"("C:\Program Files\Dozewarden\dozewarden.exe")", ""},
        {R"(C:\dz\dozewarden.exe T:5)", "T:5"},
        {"C:\\dz\\dozewarden.exe\tT:5", "T:5"},
        {"\"C:\\dz\\dozewarden.exe\" \t \x01 I:7\tS:true  ", "I:7\tS:true  "},
        // A quote may open and close anywhere in the path; blanks between count as path.
        {R"(C:\"Program Files"\dz.exe T:5)", "T:5"},
        {R"("C:\dz"\dozewarden.exe T:5)", "T:5"},
        {R"("C:\dz\dozewarden.exe T:5)", ""},
        {R"(C:\dz\dozewarden.exe" T:5)", ""},
        {"", ""},
        {"   T:5", "T:5"},
        {"C:\\d\xC3\xA9\\dozewarden.exe T:5", "T:5"},
    };
    for (const auto& [command, arguments] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(ArgumentsOfCommand(command), arguments);
    }
}

struct CommandCase {
    const char* command;
    OptionProperties options;
};

void ExpectSameProperties(const OptionProperties& actual, const OptionProperties& expected) {
    EXPECT_EQ(actual.idleAction, expected.idleAction);
    EXPECT_EQ(actual.timeout, expected.timeout);
    EXPECT_EQ(actual.warning, expected.warning);
    EXPECT_EQ(actual.hide, expected.hide);
}

// Each option as the program takes it: pieces end at every blank (a tab is part of the
// piece), a piece with other than two fields is no option, an unknown action word means
// logout, numbers in any form the program reads, and the later option wins.
TEST(RunOptions, OptionsOfRunCommandAreWhatTheProgramMakesOfThem) {
    const std::vector<CommandCase> cases = {
        {R"("C:\Program Files\Dozewarden\dozewarden.exe" L:lock T:600 I:120 S:true)",
         {"lock", "600", "120", "true"}},
        {R"("C:\Program Files\Dozewarden\dozewarden.exe")", {}},
        {"", {}},
        {R"(C:\dz\dozewarden.exe T:5)", {"", "5"}},
        {"\"C:\\dz\\dozewarden.exe\"   I:7\tS:TRUE  ", {}},
        {"\"C:\\dz\\dozewarden.exe\" I:7 S:TRUE\t", {"", "", "7", "false"}},
        {"\"C:\\dz\\dozewarden.exe\" T:5\t", {}},
        {R"("C:\dz\dozewarden.exe" T:5  I:7)", {"", "5", "7"}},
        {R"("C:\dz\dozewarden.exe" T:5 T:7)", {"", "7"}},
        {R"("C:\dz\dozewarden.exe" t:5 X:1 loose L: T T:5:6)", {}},
        {R"("C:\dz\dozewarden.exe" L:LOCK S:yes)", {"lock", "", "", "false"}},
        {R"("C:\dz\dozewarden.exe" L:explode)", {"logout"}},
        {R"("C:\dz\dozewarden.exe" T:&hFFFFFFFF I:1.5 T:)", {"", "-1", "2"}},
        {R"("C:\dz\dozewarden.exe" T:: I:abc)", {"", "300"}},
        {R"("C:\L:reboot\dozewarden.exe" T:5)", {"", "5"}},
        {R"("C:\dz\dozewarden.exe T:5)", {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        ExpectSameProperties(OptionsOfRunCommand(c.command), c.options);
    }
}

// A repair of a Run value the program reads in its own way keeps what the program did
// with it, and nothing else.
TEST(RunOptions, RepairKeepsWhatTheProgramMadeOfTheRunValue) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"C:\\dz\\dozewarden.exe\" I:7\tS:TRUE", ""},
        {"\"C:\\dz\\dozewarden.exe\" I:7 S:TRUE", " I:7 S:true"},
        {"\"C:\\dz\\dozewarden.exe\" L:Reboot T:&h10", " L:reboot T:16"},
    };
    for (const auto& [runValue, options] : cases) {
        SCOPED_TRACE(runValue);
        const RunOptions repaired = ComposeRunOptions(kNone, OptionsOfRunCommand(runValue));
        EXPECT_TRUE(repaired.errors.empty());
        EXPECT_EQ(repaired.text, options);
        Settings before;
        Settings after;
        ApplyCommandLine(ArgumentsOfCommand(runValue), before);
        ApplyCommandLine(repaired.text, after);
        EXPECT_EQ(after, before);
    }
}

struct DecisionCase {
    const char* name;
    OptionProperties given;
    OptionProperties earlier;
    std::vector<std::string> decisions;
};

// The install log says for every option where it came from or why there is none.
TEST(RunOptions, EveryOptionDecisionIsSaidInPlainWords) {
    const auto none = [](const std::string& key, const std::string& property,
                         const std::string& programDefault) {
        return key + ": none: " + property +
               " not given, and the command line already there has no " + key +
               ": option that the program takes; the program uses its default, " + programDefault +
               ".";
    };
    const std::vector<DecisionCase> cases = {
        {"given, kept, dropped, default",
         {"Lock"},
         {"", "600", "maybe"},
         {"L:lock, from IDLEACTION=\"Lock\".",
          "T:600, kept from the command line already there (TIMEOUT not given).",
          "I: none: the command line already there has \"maybe\", which is not a whole number of "
          "seconds from 0 to 2147483647; the program uses its default, 60 seconds.",
          none("S", "HIDE", "false")}},
        {"nothing anywhere",
         {},
         {},
         {none("L", "IDLEACTION", "logout"), none("T", "TIMEOUT", "300 seconds"),
          none("I", "WARNING", "60 seconds"), none("S", "HIDE", "false")}},
        {"refused values are errors, not decisions",
         {"explode", "abc", "5", "true"},
         {},
         {"I:5, from WARNING=\"5\".", "S:true, from HIDE=\"true\"."}},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposeRunOptions(c.given, c.earlier).decisions, c.decisions);
    }
}

// The options read back from the value they were written into give the same options:
// a repair or an upgrade without properties changes nothing.
TEST(RunOptions, WrittenOptionsSurviveBeingReadBack) {
    const RunOptions written = ComposeRunOptions({"Lock", "0600", "01", "True"}, kNone);
    const std::string runValue = R"("C:\Program Files\Dozewarden\dozewarden.exe")" + written.text;
    EXPECT_EQ(ComposeRunOptions(kNone, OptionsOfRunCommand(runValue)).text, written.text);
}

struct ProgramCase {
    OptionProperties given;
    std::string action;
    std::int64_t timeout;
    std::int64_t warning;
    bool hide;
};

// What the program makes of the options: the command line it is started with is the
// quoted path and these options, and it reads everything after the path.
TEST(RunOptions, ProgramReadsTheOptionsAsGiven) {
    const Settings defaults;
    const std::vector<ProgramCase> cases = {
        {{"Lock", "600", "120", "TRUE"}, "lock", 600, 120, true},
        {{"shutdown", "60", "0", "false"}, "shutdown", 60, 0, false},
        {{"", "2147483647"}, defaults.TimeoutAction, 2147483647, defaults.WarningSeconds, false},
        {{}, defaults.TimeoutAction, defaults.TimeoutSeconds, defaults.WarningSeconds, false},
    };
    for (const ProgramCase& c : cases) {
        const RunOptions options = ComposeRunOptions(c.given, kNone);
        SCOPED_TRACE("options \"" + options.text + "\"");
        Settings settings;
        ApplyCommandLine(options.text, settings);
        EXPECT_EQ(settings.TimeoutAction, c.action);
        EXPECT_EQ(settings.TimeoutSeconds, c.timeout);
        EXPECT_EQ(settings.WarningSeconds, c.warning);
        EXPECT_EQ(settings.HideFromTaskList, c.hide);
    }
}

// The service runs the install folder's programs as LocalSystem: only a folder inside
// Program Files, which users cannot write, may hold them.
TEST(InstallFolderProblem, OnlyAFolderInsideProgramFilesIsTaken) {
    const std::string programFiles = R"(C:\Program Files\)";
    const std::vector<std::string> taken = {
        R"(C:\Program Files\Dozewarden\)",       R"(C:\Program Files\Dozewarden)",
        R"(c:\program files\Tools\Dozewarden\)", R"(C:\Program Files\\Dozewarden\)",
        "C:/Program Files/Dozewarden/",
    };
    for (const std::string& folder : taken) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(InstallFolderProblem(folder, programFiles), std::nullopt);
    }
    const std::vector<std::string> refused = {
        R"(D:\Apps\Dozewarden\)",
        R"(C:\Dozewarden\)",
        R"(C:\Program Files\)",
        R"(C:\Program Files)",
        R"(C:\Program Files (x86)\Dozewarden\)",
        R"(C:\Program Files Extra\Dozewarden\)",
        R"(C:\Program Files\..\Users\Public\Dozewarden\)",
        R"(C:\Program Files\.\..\Dozewarden\)",
        R"(C:\Program Files\Dozewarden.\)",
        R"(C:\Program Files\Dozewarden \)",
        R"(C:\Program Files\Dozewarden:stream\)",
        R"(C:\PROGRA~1\Dozewarden\)",
        R"(\\?\C:\Program Files\Dozewarden\)",
        R"(\\server\share\Program Files\Dozewarden\)",
        R"(Program Files\Dozewarden\)",
        "",
    };
    for (const std::string& folder : refused) {
        SCOPED_TRACE(folder);
        const auto problem = InstallFolderProblem(folder, programFiles);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(*problem, "INSTALLFOLDER is \"" + folder +
                                "\" but must be a folder inside C:\\Program Files\\: the service "
                                "runs the programs in it as LocalSystem, and users may be able to "
                                "write to a folder elsewhere.");
    }
    // Without the Program Files folder nothing can be shown to be inside it.
    const auto unknown = InstallFolderProblem(R"(C:\Program Files\Dozewarden\)", "");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(
        unknown->starts_with("INSTALLFOLDER is \"C:\\Program Files\\Dozewarden\\\" but "
                             "the Program Files folder is not known"));
}

}  // namespace
}  // namespace dozewarden::installer
