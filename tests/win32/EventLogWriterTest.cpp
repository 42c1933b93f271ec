#include <gtest/gtest.h>

#include "eventlog/EventLog.h"
#include "eventlog/EventLogWriter.h"

namespace dozewarden::win32 {
namespace {

TEST(EventLogWriter, WritesEntriesOfEveryTypeIncludingUnicodeText) {
    EXPECT_TRUE(WriteEventLogEntry(StartEntryText(300), kEntryInformation, kEventStarted));
    EXPECT_TRUE(WriteEventLogEntry("Test \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC", 3, 1));
}

}  // namespace
}  // namespace dozewarden::win32
