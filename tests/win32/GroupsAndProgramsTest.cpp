#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiPatch.h"
#include "ChildProgram.h"
#include "common/WideText.h"
#include "common/SessionList.h"
#include "session/SessionPrograms.h"
#include "session/TokenMembership.h"
#include "session/WindowsSession.h"

// The Windows side of ExemptGroups, HoldOffPrograms and the action disconnect, against
// Wine's own token, processes and session calls.
namespace dozewarden::win32 {
namespace {

using testing::ApiPatch;
using testing::ChildProgram;
using Answer = GroupCheck::Answer;

// Wine's token holds Everyone, LOCAL, INTERACTIVE, Authenticated Users, a domain's
// users, Administrators and Users (all enabled), and a logon SID; not Guests, NETWORK,
// REMOTE INTERACTIVE LOGON or Remote Desktop Users.
TEST(TokenMembership, AnswersAsTheTokenHoldsTheGroupBySidOrByName) {
    struct Row {
        const char* group;
        Answer answer;
    };
    const Row rows[] = {
        {"S-1-5-32-545", Answer::kMember},
        {"s-1-1-0", Answer::kMember},
        {"BUILTIN\\Users", Answer::kMember},
        {"Users", Answer::kMember},
        {"NT AUTHORITY\\INTERACTIVE", Answer::kMember},
        {"S-1-5-32-546", Answer::kNotMember},
        {"S-1-5-14", Answer::kNotMember},
        {"BUILTIN\\Guests", Answer::kNotMember},
        {"Remote Desktop Users", Answer::kNotMember},
        {"NoSuchGroupHere", Answer::kUnknown},
        {"LAB\\Staff", Answer::kUnknown},
        {"S-1-x", Answer::kUnknown},
        {"S-1-5-32-545 ", Answer::kUnknown},
    };
    TokenMembership membership;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.group);
        EXPECT_EQ(membership.Check(row.group).answer, row.answer);
    }
}

TEST(TokenMembership, AFailedCheckNamesTheCall) {
    ApiPatch patch;
    Api().CheckTokenMembership = [](HANDLE, PSID, PBOOL) -> BOOL {
        ::SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    };
    const GroupCheck check = TokenMembership{}.Check("S-1-5-32-545");
    EXPECT_EQ(check.answer, Answer::kFailed);
    EXPECT_EQ(check.failure.call, "CheckTokenMembership");
    EXPECT_EQ(check.failure.error, static_cast<std::uint32_t>(ERROR_NO_TOKEN));
}

TEST(SessionPrograms, FindsAListedProgramOfTheSessionByNameOrPathUntilItEnds) {
    const std::string name = "dzw-render-" + std::to_string(::GetCurrentProcessId()) + ".exe";
    ChildProgram child(ToWide(name));
    ASSERT_TRUE(child.Running());
    SystemSessionPrograms programs(OwnSessionId());

    struct Row {
        std::vector<std::string> listed;
        std::optional<std::string> found;
    };
    const std::string stem = name.substr(0, name.size() - 4);
    const std::string upper = "DZW-RENDER-" + name.substr(11);
    const std::string path = FromWide(child.Path());
    const Row rows[] = {
        {{"bake.exe", name}, name},
        {{upper}, upper},
        {{stem}, stem},
        {{path}, path},
        {{"C:\\Elsewhere\\" + name}, std::nullopt},
        {{"bake.exe"}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.listed.back());
        const ProgramLook look = programs.FindRunning(row.listed);
        EXPECT_FALSE(look.failure);
        EXPECT_EQ(look.program, row.found);
    }
    child.End();
    EXPECT_EQ(programs.FindRunning({name}).program, std::nullopt);
}

TEST(SessionPrograms, AProcessListThatCannotBeHadIsAFailure) {
    ApiPatch patch;
    Api().CreateToolhelp32Snapshot = [](DWORD, DWORD) -> HANDLE {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    };
    const ProgramLook look = SystemSessionPrograms(OwnSessionId()).FindRunning({"a.exe"});
    ASSERT_TRUE(look.failure);
    EXPECT_EQ(look.failure->call, "CreateToolhelp32Snapshot");
    EXPECT_FALSE(look.program);
}

struct DisconnectCall {
    HANDLE server = nullptr;
    DWORD session = 0;
    BOOL wait = TRUE;
    int calls = 0;
};
DisconnectCall disconnectCall;

TEST(WindowsSession, DisconnectsItsOwnSessionWithoutWaitingAndReportsARefusal) {
    ApiPatch patch;
    disconnectCall = {};
    Api().WTSDisconnectSession = [](HANDLE server, DWORD session, BOOL wait) -> BOOL {
        disconnectCall = {server, session, wait, disconnectCall.calls + 1};
        ::SetLastError(ERROR_CTX_WINSTATION_NOT_FOUND);
        return disconnectCall.calls > 1;
    };
    WindowsSession session;
    const SessionResult refused = session.DisconnectSession();
    ASSERT_FALSE(refused.Succeeded());
    EXPECT_EQ(refused.failure->call, "WTSDisconnectSession");
    EXPECT_EQ(refused.failure->error, static_cast<std::uint32_t>(ERROR_CTX_WINSTATION_NOT_FOUND));
    EXPECT_EQ(disconnectCall.server, WTS_CURRENT_SERVER_HANDLE);
    EXPECT_EQ(disconnectCall.session, OwnSessionId());
    EXPECT_EQ(disconnectCall.wait, FALSE);
    EXPECT_TRUE(session.DisconnectSession().Succeeded());
}

TEST(WindowsSession, WinesDisconnectReturnsSuccessAndTheProgramGoesOn) {
    // Wine's WTSDisconnectSession is a stub that returns TRUE and disconnects nothing.
    EXPECT_TRUE(WindowsSession{}.DisconnectSession().Succeeded());
}

}  // namespace
}  // namespace dozewarden::win32
