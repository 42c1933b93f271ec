#include <gtest/gtest.h>

#include "ApiPatch.h"
#include "entries/GuardTexts.h"
#include "common/EventLogWriter.h"
#include "common/UserSid.h"

#include <cstdint>
#include <vector>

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

// The SID each report carried, copied, and how many reports came.
std::vector<std::uint8_t> g_reportedSid;
int g_reports = 0;

BOOL WINAPI RecordSid(HANDLE, WORD, WORD, DWORD, PSID sid, WORD, DWORD, LPCWSTR*, LPVOID) {
    ++g_reports;
    g_reportedSid.clear();
    if (sid != nullptr && ::IsValidSid(sid)) {
        const auto* bytes = static_cast<const std::uint8_t*>(sid);
        g_reportedSid.assign(bytes, bytes + ::GetLengthSid(sid));
    }
    return TRUE;
}

TEST(EventLogWriter, EveryEntryCarriesTheUsersSid) {
    const testing::ApiPatch restore;
    Api().ReportEventW = &RecordSid;
    g_reports = 0;

    // This process's user, as the token says.
    const std::vector<std::uint8_t>& own = ProcessUserSid();
    ASSERT_FALSE(own.empty());
    ASSERT_TRUE(::IsValidSid(const_cast<PSID>(static_cast<const void*>(own.data()))));
    EXPECT_TRUE(WriteEventLogEntry("text", kEntryInformation, kEventStarted));
    EXPECT_EQ(g_reportedSid, own);
    WindowsEventLog log;
    EXPECT_TRUE(log.WriteEventLogEntry("text", kEntryWarning, kEventSettingsWarning));
    EXPECT_EQ(g_reportedSid, own);

    // Another user's, as the service writes about a session: the well-known local system.
    std::vector<std::uint8_t> system(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(system.size());
    ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &size));
    system.resize(size);
    EXPECT_TRUE(WriteEventLogEntry("text", kEntryInformation, kEventGuardStarted, system));
    EXPECT_EQ(g_reportedSid, system);
    // No SID: an entry without a user, still written.
    EXPECT_TRUE(WriteEventLogEntry("text", kEntryInformation, kEventGuardStarted, {}));
    EXPECT_TRUE(g_reportedSid.empty());
    EXPECT_EQ(g_reports, 4);
}

}  // namespace
}  // namespace dozewarden::win32
