#include <gtest/gtest.h>

#include "ApiPatch.h"
#include "eventlog/EventLog.h"
#include "eventlog/EventLogWriter.h"

namespace dozewarden::win32 {
namespace {

TEST(EventLogWriter, WritesEntriesOfEveryTypeIncludingUnicodeText) {
    EXPECT_TRUE(WriteEventLogEntry(StartEntryText(300), kEntryInformation, kEventStarted));
    EXPECT_TRUE(WriteEventLogEntry("Test \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC", 3, 1));
}

TEST(EventLogWriter, AFailedRegistrationOrReportIsAFalseResult) {
    const testing::ApiPatch restore;
    Api().ReportEventW = [](HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCWSTR*,
                            LPVOID) -> BOOL {
        ::SetLastError(ERROR_LOG_FILE_FULL);
        return FALSE;
    };
    EXPECT_FALSE(WriteEventLogEntry("text", kEntryInformation, kEventStarted));
    Api().RegisterEventSourceW = [](LPCWSTR, LPCWSTR) -> HANDLE {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    };
    EXPECT_FALSE(WriteEventLogEntry("text", kEntryInformation, kEventStarted));
}

}  // namespace
}  // namespace dozewarden::win32
