#include <gtest/gtest.h>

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
    EXPECT_EQ(GuardRestartedText(2, "LAB\\alice", 1, 12500, 4321),
              "The guard in session 2 (LAB\\alice) ended after 12 seconds with exit code 1, "
              "without the action \"nothing\". A new guard was started, process 4321.");
    EXPECT_EQ(GuardRestartedText(2, "LAB\\alice", 0xC0000005U, 61000, 7),
              "The guard in session 2 (LAB\\alice) ended after 1 minute 1 second with exit code "
              "0xC0000005, without the action \"nothing\". A new guard was started, process 7.");
    EXPECT_EQ(GuardRestartedText(2, "LAB\\alice", 0x2000D001U, 3000, 8, true),
              "The guard in session 2 (LAB\\alice) ended after 3 seconds with exit code "
              "0x2000D001, the code of the action \"nothing\", but policy sets another action: "
              "it was ended from outside with that code. A new guard was started, process 8.");
    EXPECT_EQ(GuardSlowedDownText(3, "bob", KeeperTimings{}),
              "The guard in session 3 (bob) ended 5 times in a row within 10 seconds of its "
              "start. It is now started again only every 1 minute, until one runs longer.");
    EXPECT_EQ(GuardStartFailedText(4, "LAB\\carol", "CreateProcessAsUserW", 5, "Access is denied."),
              "A guard could not be started in session 4 (LAB\\carol): CreateProcessAsUserW "
              "failed with error 5: Access is denied.. The service tries again.");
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
