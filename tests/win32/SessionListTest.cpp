#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ApiPatch.h"
#include "common/SessionList.h"
#include "common/SystemMessage.h"
#include "session/OtherSessions.h"

// After <windows.h>, which it relies on.
#include <wtsapi32.h>

namespace dozewarden::win32 {
namespace {

// The machine's own list, as the guard asks for it before a reboot or shutdown. The test
// machine has one user at most, so the list never stops a restart; under Wine it comes
// back empty (WTSEnumerateSessionsW lists no sessions), which counts as no other session.
TEST(SessionList, TheMachinesOwnListLetsARestartGoAhead) {
    const std::uint32_t own = OwnSessionId();
    ASSERT_NE(own, 0xFFFFFFFFU);
    const SessionList list = ListSessions();
    EXPECT_TRUE(list.listed) << "error " << list.error;
    const MachineEndingDecision decision = DecideMachineEnding(own, list);
    EXPECT_EQ(decision.verdict, MachineEnding::kGoAhead) << decision.reason;
    EXPECT_FALSE(decision.reason.empty());
    // The user of the own session can be named, for the service's entries.
    EXPECT_NE(SessionUserName(own), "(no user)");
}

// The state the patched query answers with, and how many of its bytes it says it gave.
INT answeredState = 0;
DWORD answeredBytes = 0;
// A buffer the system allocated (so that WTSFreeMemory takes it back), holding the state.
BOOL WINAPI AnswerState(HANDLE server, DWORD sessionId, WTS_INFO_CLASS, LPWSTR* buffer,
                        DWORD* bytes) {
    if (!::WTSQuerySessionInformationW(server, OwnSessionId(), WTSUserName, buffer, bytes)) {
        return FALSE;
    }
    (void)sessionId;
    if (*bytes < sizeof(INT)) return FALSE;
    std::memcpy(*buffer, &answeredState, sizeof(answeredState));
    *bytes = answeredBytes;
    return TRUE;
}

// What the service learns of a session when Windows answers its questions, or refuses
// them: only "no such session" says that the session is gone; every other refusal, and
// an answer too short to hold a state, says nothing of it and keeps the error.
TEST(SessionList, ARefusedQuestionOfASessionsStateIsGoneOnlyWhenWindowsSaysSo) {
    ASSERT_NE(SessionUserName(OwnSessionId()), "(no user)") << "the test needs the user's name";
    struct Row {
        const char* what;
        DWORD error;  // of the refusal; 0: answered
        INT state;
        DWORD bytes;
        SessionStateQuery expected;
    };
    const Row rows[] = {
        {"no such session", ERROR_FILE_NOT_FOUND, 0, 0, SessionStateQuery::Gone()},
        {"no such station", ERROR_CTX_WINSTATION_NOT_FOUND, 0, 0, SessionStateQuery::Gone()},
        {"refused", ERROR_ACCESS_DENIED, 0, 0,
         SessionStateQuery::Failed(ERROR_ACCESS_DENIED, SystemMessage(ERROR_ACCESS_DENIED))},
        {"answered too short", 0, WTSActive, 2,
         SessionStateQuery::Failed(ERROR_INVALID_DATA, SystemMessage(ERROR_INVALID_DATA))},
        {"disconnected", 0, WTSDisconnected, sizeof(INT),
         SessionStateQuery::Known(SessionState::kDisconnected)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const testing::ApiPatch restore;
        static DWORD refusal = 0;
        refusal = row.error;
        answeredState = row.state;
        answeredBytes = row.bytes;
        Api().WTSQuerySessionInformationW = [](HANDLE server, DWORD sessionId, WTS_INFO_CLASS what,
                                               LPWSTR* buffer, DWORD* bytes) -> BOOL {
            if (refusal != 0) {
                ::SetLastError(refusal);
                return FALSE;
            }
            return AnswerState(server, sessionId, what, buffer, bytes);
        };
        EXPECT_EQ(SessionStateOf(7), row.expected);
    }
}

// A list that Windows refuses keeps its error; the service warns of it and lists again.
TEST(SessionList, ARefusedListSaysItsError) {
    const testing::ApiPatch restore;
    Api().WTSEnumerateSessionsW = [](HANDLE, DWORD, DWORD, PWTS_SESSION_INFOW*, DWORD*) -> BOOL {
        ::SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return FALSE;
    };
    const SessionList list = ListSessions();
    EXPECT_FALSE(list.listed);
    EXPECT_EQ(list.error, static_cast<std::uint32_t>(RPC_S_SERVER_UNAVAILABLE));
    EXPECT_TRUE(list.sessions.empty());
}

}  // namespace
}  // namespace dozewarden::win32
