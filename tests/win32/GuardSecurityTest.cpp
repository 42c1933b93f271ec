#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GuardSecurity.h"
#include "ApiPatch.h"
#include "GuardStarter.h"
#include "common/Api.h"
#include "common/Handles.h"
#include "common/UserSid.h"
#include "common/clsExitWindows.h"

// After <windows.h>, which they rely on.
#include <aclapi.h>
#include <sddl.h>

// The permissions the service gives its guards, as built and as a process created with
// them reads them back.

namespace dozewarden::win32 {
namespace {

struct Ace {
    std::wstring sid;
    DWORD mask;
    bool operator==(const Ace&) const = default;
};

std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return L"?";
    std::wstring result(text);
    ::LocalFree(text);
    return result;
}

std::vector<Ace> AllowedAces(PACL dacl) {
    std::vector<Ace> aces;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) break;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            aces.push_back({L"(not an allow entry)", header->AceType});
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        aces.push_back({SidText(&allowed->SidStart), allowed->Mask});
    }
    return aces;
}

std::vector<Ace> Expected(const std::wstring& user, DWORD userRights,
                          DWORD allRights = kAllGuardRights) {
    return {{L"S-1-5-18", allRights},
            {L"S-1-5-32-544", allRights},
            {L"S-1-3-4", userRights},
            {user, userRights}};
}

class GuardSecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProcessUserSid().empty());
        user_ = SidText(const_cast<std::uint8_t*>(ProcessUserSid().data()));
        GuardSecurityResult built = MakeGuardSecurity(ProcessUserSid());
        ASSERT_TRUE(built.security) << built.failedStep << " " << built.error;
        security_ = std::move(*built.security);
    }

    static std::vector<Ace> DaclOf(PSECURITY_DESCRIPTOR descriptor) {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        EXPECT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
        EXPECT_TRUE(present);
        return AllowedAces(dacl);
    }

    std::wstring user_;
    GuardSecurity security_;
};

TEST_F(GuardSecurityTest,
       GrantsTheUserOnlyWaitingAndLimitedQueriesAndTheSystemAndAdministratorsAll) {
    EXPECT_EQ(DaclOf(security_.process.Get()), Expected(user_, kUserProcessRights));
    EXPECT_EQ(DaclOf(security_.thread.Get()), Expected(user_, kUserThreadRights));
    EXPECT_EQ(AllowedAces(security_.defaultDacl), Expected(user_, kUserThreadRights));
    EXPECT_EQ(DaclOf(security_.token.Get()),
              Expected(user_, kUserTokenRights, static_cast<DWORD>(TOKEN_ALL_ACCESS)));
    // Nothing that changes the token's default permissions, groups or privileges (a
    // program of the user's could remove the shutdown privilege), its owner or its DACL.
    EXPECT_EQ(kUserTokenRights &
                  (TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_GROUPS | TOKEN_ADJUST_PRIVILEGES |
                   TOKEN_ADJUST_SESSIONID | TOKEN_ASSIGN_PRIMARY | WRITE_DAC | WRITE_OWNER),
              0U);
    // What the guard's own calls need: query it (its user, its groups, the privilege's
    // state), duplicate and impersonate it (the group check).
    EXPECT_EQ(kUserTokenRights & (TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE),
              static_cast<DWORD>(TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE));
    // Protected: nothing is inherited from elsewhere.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(security_.process.Get(), &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0);
    EXPECT_EQ(kUserProcessRights, 0x00101000U);
    EXPECT_EQ(kUserThreadRights, 0x00100800U);
    EXPECT_FALSE(MakeGuardSecurity({}).security);
}

TEST_F(GuardSecurityTest, AProcessAndItsFirstThreadCreatedWithThemReadThemBack) {
    SECURITY_ATTRIBUTES process{sizeof(process), security_.process.Get(), FALSE};
    SECURITY_ATTRIBUTES thread{sizeof(thread), security_.thread.Get(), FALSE};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created{};
    wchar_t commandLine[] = L"cmd.exe /c exit 0";
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine, &process, &thread, FALSE, CREATE_SUSPENDED,
                                 nullptr, nullptr, &startup, &created))
        << ::GetLastError();
    const UniqueKernelHandle processHandle(created.hProcess);
    const UniqueKernelHandle threadHandle(created.hThread);
    for (const auto& [handle, rights] : {std::pair{created.hProcess, kUserProcessRights},
                                         std::pair{created.hThread, kUserThreadRights}}) {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(::GetSecurityInfo(handle, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(AllowedAces(dacl), Expected(user_, rights));
        ::LocalFree(descriptor);
    }
    ::TerminateProcess(created.hProcess, 0);
}

TEST_F(GuardSecurityTest, TheGuardsTokenKeepsThemTakesTheDefaultAndHasTheShutdownPrivilegeOn) {
    UniqueToken own;
    ASSERT_TRUE(
        ::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, own.Put()));
    GuardTokenResult made = MakeGuardToken(own.Get(), security_);
    ASSERT_TRUE(made.token) << made.failedStep << " " << made.error;
    const HANDLE token = made.token.Get();
    PACL tokenDacl = nullptr;
    PSECURITY_DESCRIPTOR tokenDescriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(token, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &tokenDacl, nullptr, &tokenDescriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(AllowedAces(tokenDacl),
              Expected(user_, kUserTokenRights, static_cast<DWORD>(TOKEN_ALL_ACCESS)));
    ::LocalFree(tokenDescriptor);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenDefaultDacl, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    ASSERT_TRUE(::GetTokenInformation(token, TokenDefaultDacl, buffer.data(), size, &size));
    EXPECT_EQ(AllowedAces(reinterpret_cast<TOKEN_DEFAULT_DACL*>(buffer.data())->DefaultDacl),
              Expected(user_, kUserThreadRights));
    // The guard cannot turn the privilege on itself, so the service has; this process's
    // own token keeps it as it was.
    ASSERT_EQ(ShutdownPrivilegeEnabled(own.Get()), std::optional<bool>(false))
        << "the test needs a token that holds the privilege, disabled";
    EXPECT_EQ(ShutdownPrivilegeEnabled(token), std::optional<bool>(true));
}

TEST_F(GuardSecurityTest, AUserTokenWithoutTheShutdownPrivilegeStartsAGuardWithoutIt) {
    UniqueToken own;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE, own.Put()));
    UniqueToken without;
    ASSERT_TRUE(::DuplicateTokenEx(own.Get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification,
                                   TokenPrimary, without.Put()));
    TOKEN_PRIVILEGES remove{};
    remove.PrivilegeCount = 1;
    ASSERT_TRUE(::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &remove.Privileges[0].Luid));
    remove.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
    ASSERT_TRUE(::AdjustTokenPrivileges(without.Get(), FALSE, &remove, 0, nullptr, nullptr));
    ASSERT_EQ(ShutdownPrivilegeEnabled(without.Get()), std::optional<bool>(false));
    GuardTokenResult made = MakeGuardToken(without.Get(), security_);
    ASSERT_TRUE(made.token) << made.failedStep << " " << made.error;
    EXPECT_EQ(ShutdownPrivilegeEnabled(made.token.Get()), std::optional<bool>(false));
}

// The label a user's token reads with: Wine's tokens are all at High, and setting their
// label changes nothing, so the tests give the level the service reads.
DWORD userLevel = 0;
BOOL WINAPI TokenAtUserLevel(HANDLE token, TOKEN_INFORMATION_CLASS which, LPVOID data, DWORD size,
                             PDWORD needed) {
    if (which != TokenIntegrityLevel) {
        return ::GetTokenInformation(token, which, data, size, needed);
    }
    struct Label {
        TOKEN_MANDATORY_LABEL label;
        alignas(SID) BYTE sid[SECURITY_MAX_SID_SIZE];
    };
    *needed = sizeof(Label);
    if (size < sizeof(Label)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* const out = static_cast<Label*>(data);
    SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
    ::InitializeSid(out->sid, &mandatory, 1);
    *::GetSidSubAuthority(out->sid, 0) = userLevel;
    out->label.Label = {out->sid, SE_GROUP_INTEGRITY};
    return TRUE;
}

// What the guard's token gets: High above a user at Medium, the user's own level above
// that (and below); a refused raise still makes the token, and says which call failed.
TEST_F(GuardSecurityTest, TheGuardsTokenIsRaisedAboveTheUsersProgramsOrSaysWhyNot) {
    UniqueToken own;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY,
                                   own.Put()));
    testing::ApiPatch patch;
    Api().GetTokenInformation = &TokenAtUserLevel;
    static DWORD labelled = 0;  // the level SetTokenInformation was given; 0: not called
    Api().SetTokenInformation = [](HANDLE token, TOKEN_INFORMATION_CLASS which, LPVOID data,
                                   DWORD size) -> BOOL {
        if (which != TokenIntegrityLevel) return ::SetTokenInformation(token, which, data, size);
        const PSID sid = static_cast<TOKEN_MANDATORY_LABEL*>(data)->Label.Sid;
        labelled = *::GetSidSubAuthority(sid, 0);
        return TRUE;
    };
    struct Row {
        DWORD user;
        DWORD guard;  // 0: left as it is
    };
    const Row rows[] = {
        {SECURITY_MANDATORY_MEDIUM_RID, SECURITY_MANDATORY_HIGH_RID},
        {SECURITY_MANDATORY_MEDIUM_RID + 0x100, SECURITY_MANDATORY_HIGH_RID},  // Medium Plus
        {SECURITY_MANDATORY_HIGH_RID, 0},
        {SECURITY_MANDATORY_LOW_RID, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.user);
        userLevel = row.user;
        labelled = 0;
        GuardTokenResult made = MakeGuardToken(own.Get(), security_);
        ASSERT_TRUE(made.token) << made.failedStep << " " << made.error;
        EXPECT_EQ(made.integrityStep, nullptr);
        EXPECT_EQ(labelled, row.guard);
    }

    userLevel = SECURITY_MANDATORY_MEDIUM_RID;
    Api().SetTokenInformation = [](HANDLE token, TOKEN_INFORMATION_CLASS which, LPVOID data,
                                   DWORD size) -> BOOL {
        if (which != TokenIntegrityLevel) return ::SetTokenInformation(token, which, data, size);
        ::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    };
    GuardTokenResult kept = MakeGuardToken(own.Get(), security_);
    ASSERT_TRUE(kept.token) << kept.failedStep << " " << kept.error;
    EXPECT_STREQ(kept.integrityStep, "SetTokenInformation");
    EXPECT_EQ(kept.integrityError, static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
}

TEST(EnvironmentWith, ReplacesAnyVariableOfTheNameWhateverItsCase) {
    struct Row {
        std::wstring block;  // with its NULs, before the final one
        std::wstring result;
    };
    using namespace std::string_literals;
    const Row rows[] = {
        {L""s, L"DZ=new\0\0"s},
        {L"A=1\0B=2\0"s, L"A=1\0B=2\0DZ=new\0\0"s},
        {L"dz=forged\0A=1\0Dz=again\0"s, L"A=1\0DZ=new\0\0"s},
        {L"=C:=C:\\\0DZX=1\0D=2\0"s, L"=C:=C:\\\0DZX=1\0D=2\0DZ=new\0\0"s},
    };
    for (const Row& row : rows) {
        const std::wstring block = row.block + L'\0';
        EXPECT_EQ(EnvironmentWith(block.c_str(), L"DZ", L"new"), row.result);
    }
    EXPECT_EQ(EnvironmentWith(nullptr, L"DZ", L"new"), L"DZ=new\0\0"s);
}

}  // namespace
}  // namespace dozewarden::win32
