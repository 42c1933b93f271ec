#include <gtest/gtest.h>

#include "ApiPatch.h"
#include "common/Api.h"
#include "session/WindowsSession.h"
#include "window/DisplayRequests.h"

namespace dozewarden::win32 {
namespace {

using testing::ApiPatch;

// The two calls come from DLLs that the exe does not import; they are found at run time.
// Wine's answers are fixed: no display request (the state holds only ES_USER_PRESENT, also
// while a program asks for the display), and the shell accepts notifications.
TEST(SystemDisplayRequests, FindsItsCallsAndUnderWineNothingKeepsTheDisplayOn) {
    ULONG state = 0xFFFFFFFF;
    EXPECT_EQ(Api().CallNtPowerInformation(16, nullptr, 0, &state, sizeof(state)), 0);
    EXPECT_EQ(state & ES_DISPLAY_REQUIRED, 0u);
    int shell = 0;
    EXPECT_EQ(Api().SHQueryUserNotificationState(&shell), S_OK);
    EXPECT_EQ(shell, 5);  // QUNS_ACCEPTS_NOTIFICATIONS
    WindowsSession session;
    EXPECT_FALSE(SystemDisplayRequests(session).DisplayKeptOn());
}

// The sessions as a test lists them.
class ListedSessions final : public SessionControl {
public:
    SessionList list;
    int listed = 0;
    SessionResult LockComputer() override { return {}; }
    SessionResult ExitWindows(std::int32_t) override { return {}; }
    SessionResult DisconnectSession() override { return {}; }
    void EndProgram() override {}
    SessionList ListSessions() override {
        ++listed;
        return list;
    }
    std::uint32_t OwnSessionId() override { return 1; }
};

int shellState = 5;
ULONG executionState = 0;

// The machine-wide display request holds this session's count only while no other
// session has a logged-on user; the shell's state of this session always does.
TEST(SystemDisplayRequests, AMachineWideRequestCountsOnlyWhileNoOtherUserIsLoggedOn) {
    const ApiPatch patch;
    Api().SHQueryUserNotificationState = [](int* state) -> HRESULT {
        *state = shellState;
        return S_OK;
    };
    Api().CallNtPowerInformation = [](int, void*, ULONG, void* output, ULONG) -> LONG {
        *static_cast<ULONG*>(output) = executionState;
        return 0;
    };
    const SessionInfo own{1, SessionState::kActive, "ann", "", false};
    const SessionInfo otherUser{2, SessionState::kDisconnected, "bo", "", false};
    const SessionInfo logonScreen{3, SessionState::kConnected, "", "", false};
    struct Row {
        const char* what;
        int shell;
        ULONG execution;
        SessionList list;
        bool keptOn;
    };
    const Row rows[] = {
        {"nothing asks", 5, 0, {true, 0, {own}}, false},
        {"a request, this session alone", 5, ES_DISPLAY_REQUIRED, {true, 0, {own, logonScreen}},
         true},
        {"a request, another user logged on", 5, ES_DISPLAY_REQUIRED, {true, 0, {own, otherUser}},
         false},
        {"a request, the sessions cannot be listed", 5, ES_DISPLAY_REQUIRED, {false, 5, {}}, false},
        {"presentation mode here, another user logged on", 4, 0, {true, 0, {own, otherUser}},
         true},
        {"full-screen Direct3D here", 3, 0, {true, 0, {own}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        shellState = row.shell;
        executionState = row.execution;
        ListedSessions sessions;
        sessions.list = row.list;
        EXPECT_EQ(SystemDisplayRequests(sessions).DisplayKeptOn(), row.keptOn);
        // The list is asked for only when a machine-wide request would count.
        EXPECT_EQ(sessions.listed, row.execution != 0 && row.shell == 5 ? 1 : 0);
    }
}

}  // namespace
}  // namespace dozewarden::win32
