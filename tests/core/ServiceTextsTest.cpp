#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/ServiceTexts.h"

namespace dozewarden {
namespace {

TEST(ArgumentsAfterProgram, DropsTheProgramNameAsWindowsSplitsIt) {
    const std::pair<std::string, std::string> rows[] = {
        {R"("C:\Program Files\Dozewarden\dozewarden-service.exe" L:lock T:600)", "L:lock T:600"},
        {R"("C:\Program Files\Dozewarden\dozewarden-service.exe"  L:lock)", "L:lock"},
        {R"("C:\a b\x.exe")", ""},
        {R"("C:\a b\x.exe"L:lock)", "L:lock"},
        {"C:\\x.exe\tL:lock  S:true ", "L:lock  S:true "},
        {"C:\\x.exe", ""},
        {"", ""},
        {"\"unterminated L:lock", ""},
    };
    for (const auto& [line, arguments] : rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ArgumentsAfterProgram(line), arguments);
    }
}

// The service's own path, unquoted with a blank in it, is quoted; anything else stays.
TEST(QuotedImagePath, QuotesOnlyTheProgramsOwnUnquotedPathWithABlank) {
    const std::string path = "C:\\Program Files\\Dozewarden\\dozewarden-service.exe";
    struct Row {
        std::string imagePath;
        std::optional<std::string> quoted;
    };
    const Row rows[] = {
        {path, "\"" + path + "\""},
        {"c:\\program files\\dozewarden\\DOZEWARDEN-SERVICE.EXE",
         "\"c:\\program files\\dozewarden\\DOZEWARDEN-SERVICE.EXE\""},
        {path + " -x", "\"" + path + "\" -x"},
        {"\"" + path + "\"", std::nullopt},            // quoted already
        {"\"" + path + "\" -x", std::nullopt},
        {path + "x", std::nullopt},                     // another file
        {"C:\\Other\\service.exe", std::nullopt},      // another program: left alone
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.imagePath);
        EXPECT_EQ(QuotedImagePath(row.imagePath, path), row.quoted);
    }
    // A path without a blank needs no quotes.
    EXPECT_EQ(QuotedImagePath("C:\\dw\\dozewarden-service.exe", "C:\\dw\\dozewarden-service.exe"),
              std::nullopt);
}

TEST(ArgumentsAfterProgram, DropsTheWholeUnquotedPathOfTheProgramItself) {
    const std::string path = "C:\\Program Files\\Dozewarden\\dozewarden-service.exe";
    const std::pair<std::string, std::string> rows[] = {
        {path + "  L:lock T:600", "L:lock T:600"},
        {"c:\\program files\\DOZEWARDEN\\dozewarden-service.exe L:lock", "L:lock"},
        {path, ""},
        {"\"" + path + "\" L:lock", "L:lock"},
        // Not the program's path: split as Windows splits.
        {path + "x L:lock", "Files\\Dozewarden\\dozewarden-service.exex L:lock"},
        {"C:\\Program L:lock", "L:lock"},
    };
    for (const auto& [line, arguments] : rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ArgumentsAfterProgram(line, path), arguments);
    }
    EXPECT_EQ(ArgumentsAfterProgram("x.exe L:lock", ""), "L:lock");
}

TEST(GuardCommandLine, QuotesThePathAndKeepsTheOptions) {
    EXPECT_EQ(GuardCommandLine("C:\\Program Files\\Dozewarden\\dozewarden.exe", "L:lock T:600"),
              "\"C:\\Program Files\\Dozewarden\\dozewarden.exe\" L:lock T:600");
    EXPECT_EQ(GuardCommandLine("C:\\d\\dozewarden.exe", ""), "\"C:\\d\\dozewarden.exe\"");
}

TEST(ServiceTexts, NameTheSessionTheUserAndWhatHappened) {
    EXPECT_EQ(QualifiedUserName("LAB", "alice"), "LAB\\alice");
    EXPECT_EQ(QualifiedUserName("", "alice"), "alice");
    EXPECT_EQ(QualifiedUserName("LAB", ""), "(no user)");
    GuardEnd end;
    end.exitCode = 1;
    end.ranFor = 12500;
    EXPECT_EQ(GuardRestartedText(2, "LAB\\alice", end, 4321),
              "The guard in session 2 (LAB\\alice) ended after 12 seconds with exit code 1, "
              "without the action \"nothing\". A new guard was started, process 4321; it "
              "counts the idle time from the session's last input.");
    end.exitCode = 0xC0000005U;
    end.ranFor = 61000;
    EXPECT_EQ(GuardStartFailedText(4, "LAB\\carol", end, "CreateProcessAsUserW", 5,
                                   "Access is denied."),
              "The guard in session 4 (LAB\\carol) ended after 1 minute 1 second with exit code "
              "0xC0000005, and a new one could not be started: CreateProcessAsUserW failed with "
              "error 5: Access is denied. The session has no guard until a start succeeds; the "
              "service keeps trying.");
    EXPECT_EQ(GuardStartFailedText(4, "LAB\\carol", std::nullopt, "WTSQueryUserToken", 1314, ""),
              "A guard could not be started in session 4 (LAB\\carol): WTSQueryUserToken failed "
              "with error 1314. The session has no guard until a start succeeds; the service "
              "keeps trying.");
    EXPECT_EQ(GuardEndFailedText(4, "LAB\\carol", 90000, "TerminateProcess", 5,
                                 "Access is denied.", 10000),
              "The guard in session 4 (LAB\\carol) gave no sign of life for 1 minute 30 seconds "
              "or more, and the service could not end it: TerminateProcess failed with error 5: "
              "Access is denied. The session is not guarded while that guard hangs. The service "
              "tries again every 10 seconds and starts a new guard once the old one has ended.");
    EXPECT_EQ(GuardBackText(4, "bob", 9, 95000),
              "A guard runs again in session 4 (bob), process 9, after 1 minute 35 seconds "
              "without one.");
    EXPECT_EQ(LoggedOffUnguardedText(4, "bob", 5000),
              "The user of session 4 (bob) logged off after 5 seconds without a guard in the "
              "session.");
    EXPECT_EQ(ServiceConfigWeakenedText({{"the privileges it needs", 124, "Invalid level."},
                                         {"a service SID of its own", 124, "Invalid level."},
                                         {"its recovery on every failure", 5, ""}}),
              "The Dozewarden service could not set, in its own configuration, the privileges "
              "it needs (error 124: Invalid level), a service SID of its own (error 124: "
              "Invalid level) and its recovery on every failure (error 5). It runs on without.");
}

TEST(DurationText, CountsWholeSecondsAndMinutes) {
    const std::pair<ServiceTime, std::string> rows[] = {
        {0, "0 seconds"},       {999, "0 seconds"},     {1000, "1 second"},
        {59999, "59 seconds"},  {60000, "1 minute"},    {125000, "2 minutes 5 seconds"},
        {-5, "0 seconds"},      {3600000, "60 minutes"},
    };
    for (const auto& [milliseconds, text] : rows) {
        SCOPED_TRACE(milliseconds);
        EXPECT_EQ(DurationText(milliseconds), text);
    }
}

}  // namespace
}  // namespace dozewarden
