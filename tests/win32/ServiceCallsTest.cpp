/*
 * Most tests run a table of rows, where each row's patch swaps entries of ServiceCalls() or Api()
 * for functions that set a known error, and the real code's answer is then compared with the call
 * name and error in the row. A ServiceApiPatch declared before the first change saves both tables
 * and puts them back when its scope ends. The replacements are plain function pointers that cannot
 * capture, so what they share with a test lives in globals and static locals that have to be set
 * again for each row. The later tests run a whole GuardService on its own thread against a
 * RecordingSystem, wait for the entries it writes and then stop it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CheckCommand.h"
#include "GuardEnds.h"
#include "GuardService.h"
#include "GuardStarter.h"
#include "ServiceApiPatch.h"
#include "ServiceConfig.h"
#include "StatusPipe.h"
#include "WindowsServiceSystem.h"
#include "common/Handles.h"
#include "common/ModulePath.h"
#include "common/SystemMessage.h"
#include "common/UserSid.h"
#include "entries/GuardTexts.h"
#include "startup/ExitCodes.h"

// The service's own Windows calls made to fail one at a time through its tables of calls:
// what each failure gives back, that the service goes on as its code says, and that no
// handle is left behind.

namespace dozewarden::win32 {
namespace {

using namespace std::chrono_literals;
using testing::CreateTestPipe;
using testing::OwnStatusPipe;
using testing::ServiceApiPatch;
using testing::TestPipeName;

// The handles this process holds. Wine's GetProcessHandleCount answers 0 whatever is
// open, so the handle values that answer are counted: Wine gives out the lowest free one,
// and a test program holds far fewer than these.
DWORD HandleCount() {
    DWORD count = 0;
    // Handle values are multiples of four, so this tries 511 of them, from 4 to 0x7FC. A handle
    // above that range would go uncounted, which is why tests compare two counts and do not rely
    // on the number itself.
    for (std::uintptr_t value = 4; value < 0x800; value += 4) {
        DWORD flags = 0;
        // The flags are of no interest: the call succeeds for an open handle and fails for a free
        // value, and that answer is what is counted.
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// The test's own token stands for the session user's.
BOOL WINAPI OwnTokenForSession(ULONG, PHANDLE token) {
    // Has the signature of WTSQueryUserToken and ignores the session. The caller receives a
    // duplicate it must close, as with the real call, while own closes the process token on
    // return. It is a primary token, the kind a process can be started with.
    UniqueToken own;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, own.Put())) return FALSE;
    return ::DuplicateTokenEx(own.Get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                              TokenPrimary, token);
}

// What a start is asked to run: this test program, running none of its tests.
struct GuardProgram {
    // Members are initialized in the order they are declared, and the next two are built from
    // path, so it has to stay first.
    std::wstring path = ModulePath();
    // The filter excludes every test, so the started program has nothing to run and ends with exit
    // code 0, which the start test checks. The quotes keep a path with spaces in one argument.
    std::wstring commandLine = L"\"" + path + L"\" --gtest_filter=-*";
    // Cuts at the last separator of either kind, so C:\t\a.exe gives C:\t.
    std::wstring directory = path.substr(0, path.find_last_of(L"\\/"));
};

// The one SDDL text a conversion is to fail for ("" for none), and the error it fails with.
std::wstring refusedDescriptor;
// Takes effect only together with a text in refusedDescriptor. Tests clear that text between rows,
// so an error left over from an earlier row does nothing.
DWORD refusedDescriptorError = 0;
BOOL WINAPI ConvertUnlessRefused(LPCWSTR text, DWORD revision, PSECURITY_DESCRIPTOR* descriptor,
                                 PULONG size) {
    // A part of the SDDL text is enough to match, which lets a row pick one conversion out of the
    // several a start makes while the rest reach the real function. The test for an empty text is
    // needed because find locates "" in any string, and every conversion would then be refused.
    if (!refusedDescriptor.empty() &&
        std::wstring(text).find(refusedDescriptor) != std::wstring::npos) {
        ::SetLastError(refusedDescriptorError);
        return FALSE;
    }
    return ::ConvertStringSecurityDescriptorToSecurityDescriptorW(text, revision, descriptor, size);
}

TEST(ServiceCalls, EachFailedStepOfAGuardsStartIsSaidWithItsErrorAndLeavesNoHandle) {
    // One failing call and what StartGuardInSession must say about it. A failed start is described
    // by step and error; a guard that starts with something missing keeps "" and 0 there and names
    // the call in environmentStep instead, which is nullptr when nothing was missing.
    struct Row {
        const char* what;
        std::function<void()> patch;
        StartOutcome outcome;
        const char* step;  // "" when started
        DWORD error;
        // A started guard's shortfall: the call that failed, for the service's entry.
        const char* environmentStep = nullptr;
    };
    const Row rows[] = {
        {"the user's token is refused",
         [] {
             ServiceCalls().WTSQueryUserToken = [](ULONG, PHANDLE) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "WTSQueryUserToken", ERROR_ACCESS_DENIED},
        {"nobody is logged on",
         [] {
             // The same call is refused as in the row before, and the error alone makes the
             // difference: ERROR_ACCESS_DENIED is a failed start, ERROR_NO_TOKEN means that the
             // session has no user.
             ServiceCalls().WTSQueryUserToken = [](ULONG, PHANDLE) -> BOOL {
                 ::SetLastError(ERROR_NO_TOKEN);
                 return FALSE;
             };
         },
         StartOutcome::kNoUser, "WTSQueryUserToken", ERROR_NO_TOKEN},
        {"the token's user",
         [] {
             // This call goes through Api(), the table shared with the guard, and not through
             // ServiceCalls(). That is why the restoring object has to save both tables.
             Api().GetTokenInformation = [](HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD,
                                            PDWORD) -> BOOL {
                 ::SetLastError(ERROR_INVALID_HANDLE);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "GetTokenInformation", ERROR_INVALID_HANDLE},
        {"the user's SID as text",
         [] {
             ServiceCalls().ConvertSidToStringSidW = [](PSID, LPWSTR*) -> BOOL {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "ConvertSidToStringSidW", ERROR_NOT_ENOUGH_MEMORY},
        {"the threads' permissions, the second of three",
         [] {
             // The access mask picks out one of the three thread descriptors. If the mask changes
             // in the guard's start, this text matches nothing, the start succeeds and the row
             // fails, so the two have to be changed together.
             refusedDescriptor = L"0x00100800";  // the user's rights on a thread
             refusedDescriptorError = ERROR_INVALID_PARAMETER;
         },
         StartOutcome::kFailed, "ConvertStringSecurityDescriptorToSecurityDescriptorW",
         ERROR_INVALID_PARAMETER},
        {"the threads' permissions' list",
         [] {
             ServiceCalls().GetSecurityDescriptorDacl = [](PSECURITY_DESCRIPTOR, LPBOOL, PACL*,
                                                           LPBOOL) -> BOOL {
                 ::SetLastError(ERROR_INVALID_SECURITY_DESCR);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "GetSecurityDescriptorDacl", ERROR_INVALID_SECURITY_DESCR},
        {"the guard's own token",
         [] {
             ServiceCalls().DuplicateTokenEx = [](HANDLE, DWORD, LPSECURITY_ATTRIBUTES,
                                                  SECURITY_IMPERSONATION_LEVEL, TOKEN_TYPE,
                                                  PHANDLE) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "DuplicateTokenEx", ERROR_ACCESS_DENIED},
        {"the token's default permissions",
         [] {
             // Other kinds of token information go on to the real function, so the start is
             // stopped at the default permissions and not at some other use of the same call.
             Api().SetTokenInformation = [](HANDLE token, TOKEN_INFORMATION_CLASS which,
                                            LPVOID data, DWORD size) -> BOOL {
                 if (which != TokenDefaultDacl) {
                     return ::SetTokenInformation(token, which, data, size);
                 }
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "SetTokenInformation", ERROR_ACCESS_DENIED},
        {"the life event",
         [] {
             ServiceCalls().CreateEventW = [](LPSECURITY_ATTRIBUTES, BOOL, BOOL,
                                              LPCWSTR) -> HANDLE {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return nullptr;
             };
         },
         StartOutcome::kFailed, "CreateEventW", ERROR_NOT_ENOUGH_MEMORY},
        {"the report's permissions",
         [] {
             // Expects the same call and error as the row for the threads' permissions. Only the
             // text to refuse differs, so this row reaches a later conversion of the same start.
             refusedDescriptor = L"D:P(A;;GA;;;SY)";
             refusedDescriptorError = ERROR_INVALID_PARAMETER;
         },
         StartOutcome::kFailed, "ConvertStringSecurityDescriptorToSecurityDescriptorW",
         ERROR_INVALID_PARAMETER},
        {"the report's section",
         [] {
             ServiceCalls().CreateFileMappingW = [](HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                                    DWORD, LPCWSTR) -> HANDLE {
                 ::SetLastError(ERROR_COMMITMENT_LIMIT);
                 return nullptr;
             };
         },
         StartOutcome::kFailed, "CreateFileMappingW", ERROR_COMMITMENT_LIMIT},
        {"the list of inherited handles",
         [] {
             ServiceCalls().InitializeProcThreadAttributeList =
                 [](LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD count, DWORD flags,
                    PSIZE_T size) -> BOOL {
                 // This function is called twice: first without a list to learn the size, then
                 // with a buffer of that size. The size query has to reach Windows, or the code
                 // would have no size to allocate; the second call is the one refused.
                 if (list == nullptr) {
                     return ::InitializeProcThreadAttributeList(list, count, flags, size);
                 }
                 ::SetLastError(ERROR_INVALID_PARAMETER);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "InitializeProcThreadAttributeList", ERROR_INVALID_PARAMETER},
        {"the handles in the list",
         [] {
             ServiceCalls().UpdateProcThreadAttribute = [](LPPROC_THREAD_ATTRIBUTE_LIST, DWORD,
                                                           DWORD_PTR, PVOID, SIZE_T, PVOID,
                                                           PSIZE_T) -> BOOL {
                 ::SetLastError(ERROR_INVALID_PARAMETER);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "UpdateProcThreadAttribute", ERROR_INVALID_PARAMETER},
        {"the guard's process",
         [] {
             // The call takes the token and the startup data as arguments, so those exist by the
             // time it is refused. The comparison of handle counts after the row shows that they
             // are released again.
             ServiceCalls().CreateProcessAsUserW =
                 [](HANDLE, LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION) -> BOOL {
                 ::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
                 return FALSE;
             };
         },
         StartOutcome::kFailed, "CreateProcessAsUserW", ERROR_PRIVILEGE_NOT_HELD},
        // Without the user's environment the guard starts with the service's.
        {"the user's environment",
         [] {
             // The one refusal in the table that does not stop the start: outcome, step and error
             // are those of a success, and the shortfall is reported in its own two fields.
             ServiceCalls().CreateEnvironmentBlock = [](LPVOID*, HANDLE, BOOL) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         StartOutcome::kStarted, "", 0, "CreateEnvironmentBlock"},
        {"nothing", [] {}, StartOutcome::kStarted, "", 0},
    };
    const GuardProgram guard;
    // Runs the whole table twice. The first round makes the same calls but judges nothing; the
    // second compares the results and the handle counts.
    for (const bool warmUp : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // Must come before the first change in each pass, as it saves the tables as they are
            // when it is made. Its destructor also runs when the pass is left by continue, so a
            // row never sees the patches of the one before.
            const ServiceApiPatch restore;
            // The real call is meant for a service running as the system and would refuse a test
            // program, so every row would fail at the first step. Rows that test this very call
            // replace it again.
            ServiceCalls().WTSQueryUserToken = &OwnTokenForSession;
            ServiceCalls().ConvertStringSecurityDescriptorToSecurityDescriptorW =
                &ConvertUnlessRefused;
            // The table of calls is restored between rows but this global is not. A text left by
            // the threads' row would make the rows after it fail at that conversion.
            refusedDescriptor.clear();
            // After the defaults above, because a row may replace one of them: the first two rows
            // put their own WTSQueryUserToken in place of OwnTokenForSession.
            row.patch();
            // Counted after the patches are set and before the inner block. Everything the start
            // hands back is closed at the end of that block, so the second count must equal this
            // one whether the guard started or not.
            const DWORD handles = HandleCount();
            {
                const GuardStart start = StartGuardInSession(1, guard.path, guard.commandLine,
                                                             guard.directory, GuardChannel{});
                // Leaves the inner block too, so the handles of a guard started in this round are
                // closed before the next row.
                if (warmUp) continue;  // the first round lets Windows make its own handles
                EXPECT_EQ(start.outcome, row.outcome);
                EXPECT_STREQ(start.failedStep, row.step);
                EXPECT_EQ(start.error, row.error);
                EXPECT_STREQ(start.environmentStep, row.environmentStep);
                if (row.environmentStep) {
                    EXPECT_EQ(start.environmentError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
                }
                // The process, its life event and its report come together or not at all: after a
                // failed step none of the three may be left in the result, even where some had
                // been made already.
                EXPECT_EQ(static_cast<bool>(start.process), row.outcome == StartOutcome::kStarted);
                EXPECT_EQ(static_cast<bool>(start.lifeEvent), static_cast<bool>(start.process));
                EXPECT_EQ(static_cast<bool>(start.report), static_cast<bool>(start.process));
                if (start.process) {
                    // Waits for the started program to end before the row does, with half a minute
                    // for a slow machine. The exit code starts as 1, so a query that gave nothing
                    // could not pass for the expected 0.
                    ASSERT_EQ(::WaitForSingleObject(start.process.Get(), 30000), WAIT_OBJECT_0);
                    DWORD exitCode = 1;
                    ::GetExitCodeProcess(start.process.Get(), &exitCode);
                    EXPECT_EQ(exitCode, 0U);
                }
            }
            EXPECT_EQ(HandleCount(), handles);
        }
    }
}

// The calls with which the service acts on a session or the machine, and ends its guards:
// each refusal comes back as the call, its error and the system's text for it.
TEST(ServiceCalls, RefusedSessionMachineAndGuardCallsComeBackAsTheirFailure) {
    // Stands for a guard's process. TerminateProcess is replaced in the rows that use it, so what
    // matters is how a wait on the handle behaves: the event is never set, and the wait finds it
    // unsignalled, as it would a running process.
    const UniqueKernelHandle running(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(running);
    // Here the row also holds the method to call, since each one reaches a different
    // WindowsServiceSystem function. They all return an optional CallFailure, and that lets one
    // loop check them.
    struct Row {
        const char* what;
        std::function<void()> patch;
        std::function<std::optional<CallFailure>(WindowsServiceSystem&)> call;
        const char* failedCall;  // nullptr: no failure
        DWORD error;
    };
    const Row rows[] = {
        {"disconnect",
         [] {
             // Disconnecting goes through the shared table and logging off through the service's
             // own, so a patch in the wrong table would leave the real call in place.
             Api().WTSDisconnectSession = [](HANDLE, DWORD, BOOL) -> BOOL {
                 ::SetLastError(ERROR_CTX_WINSTATION_NOT_FOUND);
                 return FALSE;
             };
         },
         [](WindowsServiceSystem& system) { return system.DisconnectSession(3); },
         "WTSDisconnectSession", ERROR_CTX_WINSTATION_NOT_FOUND},
        {"log-off",
         [] {
             ServiceCalls().WTSLogoffSession = [](HANDLE, DWORD, BOOL) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         [](WindowsServiceSystem& system) { return system.LogOffSession(3); }, "WTSLogoffSession",
         ERROR_ACCESS_DENIED},
        {"reboot",
         [] {
             ServiceCalls().InitiateSystemShutdownExW = [](LPWSTR, LPWSTR, DWORD, BOOL, BOOL,
                                                           DWORD) -> BOOL {
                 ::SetLastError(ERROR_SHUTDOWN_IN_PROGRESS);
                 return FALSE;
             };
         },
         [](WindowsServiceSystem& system) { return system.ShutDown(true); },
         "InitiateSystemShutdownExW", ERROR_SHUTDOWN_IN_PROGRESS},
        {"a guard's end refused while it runs",
         [] {
             // The wait is left as it is and finds the event unset, so the refusal counts: the
             // guard is still running and could not be ended.
             ServiceCalls().TerminateProcess = [](HANDLE, UINT) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         [&running](WindowsServiceSystem& system) {
             return system.EndGuard(running.Get(), kExitCodeNoSignOfLife);
         },
         "TerminateProcess", ERROR_ACCESS_DENIED},
        // A guard that is ending already refuses too: no failure, its end is on its way.
        {"a guard's end refused while it ends",
         [] {
             ServiceCalls().TerminateProcess = [](HANDLE, UINT) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
             // The same handle and the same refusal as in the row before, but the wait now says
             // that the process has ended. The result of the wait is what turns the failure into
             // none.
             ServiceCalls().WaitForSingleObject = [](HANDLE, DWORD) -> DWORD {
                 return WAIT_OBJECT_0;
             };
         },
         [&running](WindowsServiceSystem& system) {
             return system.EndGuard(running.Get(), kExitCodeNoSignOfLife);
         },
         nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ServiceApiPatch restore;
        // Never the real thing, whatever a row leaves unpatched.
        ServiceCalls().InitiateSystemShutdownExW = [](LPWSTR, LPWSTR, DWORD, BOOL, BOOL,
                                                      DWORD) -> BOOL { return TRUE; };
        ServiceCalls().WTSLogoffSession = [](HANDLE, DWORD, BOOL) -> BOOL { return TRUE; };
        // Comes after the harmless replacements so that the row's refusal takes their place. In
        // the other order the reboot and log-off rows would get TRUE and report no failure.
        row.patch();
        WindowsServiceSystem system;
        const std::optional<CallFailure> failure = row.call(system);
        if (row.failedCall == nullptr) {
            // The text after << is evaluated only if the expectation fails, and then failure holds
            // a value, so reading it here does not touch an empty optional.
            EXPECT_FALSE(failure) << failure->call;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->call, row.failedCall);
        EXPECT_EQ(failure->error, row.error);
        // Compared with SystemMessage for the same error and not with a fixed text, as Windows
        // words its messages in the language of the system.
        EXPECT_EQ(failure->message, SystemMessage(row.error));
    }
}

// What the service reads of a guard and a session when Windows refuses: the exit code
// says the error, the entries go without the user, the user's policy is not read.
TEST(ServiceCalls, RefusedQueriesGiveTheirDocumentedStandIns) {
    // One restoring object serves the whole test. The patches below add up, and each stays in
    // force for the calls that follow it.
    const ServiceApiPatch restore;
    ServiceCalls().GetExitCodeProcess = [](HANDLE, LPDWORD) -> BOOL {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    };
    ServiceCalls().WTSQueryUserToken = [](ULONG, PHANDLE) -> BOOL {
        ::SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    };
    ServiceCalls().ConvertSidToStringSidW = [](PSID, LPWSTR*) -> BOOL {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    };
    WindowsServiceSystem system;
    // Created already set, standing for a guard's process here and for its sign of life further
    // down. The second use depends on its being set: a wait that worked would find a sign.
    const UniqueKernelHandle process(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    // The exit code is the error of the refused query itself, so a reader of the service's entry
    // sees why there was no real one.
    EXPECT_EQ(system.GuardExitCode(process.Get()),
              static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(system.SessionUserSid(1).empty());
    // Makes sure that the argument of the next line is not empty. The "" it expects must come from
    // the refused conversion and not from a missing SID.
    ASSERT_FALSE(ProcessUserSid().empty());
    EXPECT_EQ(UserPolicySubkey(ProcessUserSid()), "");
    // A guard whose sign cannot be looked at gave none; a report that cannot be read is
    // none (the guard's next report counts).
    ServiceCalls().WaitForSingleObject = [](HANDLE, DWORD) -> DWORD {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    };
    // The event is set, so false can only come from the failed wait: an error is treated as no
    // sign, never as one.
    EXPECT_FALSE(system.TakeSignOfLife(process.Get()));
    ServiceCalls().MapViewOfFile = [](HANDLE, DWORD, DWORD, DWORD, SIZE_T) -> LPVOID {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    };
    // A real section of the right size, backed by the paging file. The handle is valid, which
    // leaves the refused mapping as the one reason for there being no report.
    const UniqueKernelHandle section(::CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ReportBlock), nullptr));
    ASSERT_TRUE(section);
    EXPECT_EQ(system.ReadGuardReport(1, section.Get()), std::nullopt);
}

TEST(ServiceCalls, TheEndsOfGuardsSayWhyTheyCannotBeWatched) {
    const ServiceApiPatch restore;
    {
        // The block ends this GuardEnds before the real CreateEventW is put back for the second
        // half of the test.
        ServiceCalls().CreateEventW = [](LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) -> HANDLE {
            ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        };
        GuardEnds ends;
        const std::optional<CallFailure> failure = ends.Start();
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, (CallFailure{"CreateEventW", ERROR_NOT_ENOUGH_MEMORY,
                                         SystemMessage(ERROR_NOT_ENOUGH_MEMORY)}));
        // A null event tells the caller that there is nothing to wait on; a handle here could end
        // up in the service's wait.
        EXPECT_EQ(ends.Event(), nullptr);
    }
    // Put back by hand, since restore acts only when the test ends and the next GuardEnds needs a
    // working event for its Start to succeed.
    ServiceCalls().CreateEventW = &::CreateEventW;
    // The failed call leaves something in the slot that is no wait: it must not be
    // unregistered.
    ServiceCalls().RegisterWaitForSingleObject = [](PHANDLE wait, HANDLE, WAITORTIMERCALLBACK,
                                                    PVOID, ULONG, ULONG) -> BOOL {
        *wait = reinterpret_cast<HANDLE>(0x4D2);
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    };
    GuardEnds ends;
    ASSERT_FALSE(ends.Start());
    // An unset event takes the place of a running process: setting it later looks to the
    // registered wait like the process ending.
    const UniqueKernelHandle process(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::optional<CallFailure> failure;
    // The result says that there is no watch and the third argument says why. The object itself
    // stays usable, as the second call on it shows.
    EXPECT_EQ(ends.Watch(2, process.Get(), failure), nullptr);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->call, "RegisterWaitForSingleObject");
    EXPECT_EQ(failure->error, static_cast<std::uint32_t>(ERROR_NO_SYSTEM_RESOURCES));
    // A watch that works after one that did not.
    ServiceCalls().RegisterWaitForSingleObject = &::RegisterWaitForSingleObject;
    // Emptied so that the next call does not start with the earlier failure in it.
    failure.reset();
    // Held until the end of the test, because its serial is compared below and the watch has to be
    // there while the event is set.
    const std::unique_ptr<GuardWatch> watch = ends.Watch(2, process.Get(), failure);
    ASSERT_TRUE(watch);
    ::SetEvent(process.Get());
    // A registered wait reports from a thread of the system's pool, some time after the event is
    // set, so the test has to wait for the news and cannot look at once.
    ASSERT_EQ(::WaitForSingleObject(ends.Event(), 5000), WAIT_OBJECT_0);
    const std::vector<GuardEnds::Ended> ended = ends.TakeEnded();
    // Exactly one end, though session 2 was given to Watch twice: the refused attempt must leave
    // nothing behind that reports too.
    ASSERT_EQ(ended.size(), 1U);
    EXPECT_EQ(ended[0].sessionId, 2U);
    // The serial ties the end to this one watch. The session's number alone would not do, as a
    // session can be watched more than once.
    EXPECT_EQ(ended[0].serial, watch->Serial());
}

TEST(ServiceCalls, AStatusPipeThatCannotListenSaysWhyAndIsNotWaitedOn) {
    struct Row {
        const char* what;
        std::function<void()> patch;
        const char* failedCall;
        DWORD error;
    };
    const Row rows[] = {
        {"its permissions",
         [] {
             // The start of the descriptor is enough, as ConvertUnlessRefused looks for the text
             // anywhere in what it is given.
             refusedDescriptor = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
             refusedDescriptorError = ERROR_INVALID_PARAMETER;
         },
         "ConvertStringSecurityDescriptorToSecurityDescriptorW", ERROR_INVALID_PARAMETER},
        {"its event",
         [] {
             ServiceCalls().CreateEventW = [](LPSECURITY_ATTRIBUTES, BOOL, BOOL,
                                              LPCWSTR) -> HANDLE {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return nullptr;
             };
         },
         "CreateEventW", ERROR_NOT_ENOUGH_MEMORY},
        {"the pipe",
         [] {
             // This call fails with INVALID_HANDLE_VALUE and not with null, so a check for null
             // would take the failure for a pipe.
             ServiceCalls().CreateNamedPipeW = [](LPCWSTR, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                                  LPSECURITY_ATTRIBUTES) -> HANDLE {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return INVALID_HANDLE_VALUE;
             };
         },
         "CreateNamedPipeW", ERROR_ACCESS_DENIED},
        {"the wait for a client",
         [] {
             // An overlapped connect normally returns FALSE as well, with ERROR_IO_PENDING, or
             // ERROR_PIPE_CONNECTED if a client is there already. The error decides, so the row
             // uses one that means neither.
             ServiceCalls().ConnectNamedPipe = [](HANDLE, LPOVERLAPPED) -> BOOL {
                 ::SetLastError(ERROR_INVALID_FUNCTION);
                 return FALSE;
             };
         },
         "ConnectNamedPipe", ERROR_INVALID_FUNCTION},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ServiceApiPatch restore;
        // Keeps the test off the real status pipe's name. The row for the pipe itself replaces
        // this entry again, so it has to be set before row.patch().
        ServiceCalls().CreateNamedPipeW = &CreateTestPipe;
        ServiceCalls().ConvertStringSecurityDescriptorToSecurityDescriptorW = &ConvertUnlessRefused;
        refusedDescriptor.clear();
        row.patch();
        const DWORD handles = HandleCount();
        {
            StatusPipe pipe;
            const std::optional<CallFailure> failure = pipe.Start();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->call, row.failedCall);
            EXPECT_EQ(failure->error, row.error);
            // Holds for every row, also for the last, where the event and the pipe had been made
            // before the connect was refused. The service may not wait on a pipe that no client
            // can reach.
            EXPECT_EQ(pipe.Event(), nullptr);
            // Nothing to answer, and nothing breaks when the service's loop asks.
            EXPECT_FALSE(pipe.Answer("text", "{}", ""));
        }
        // The inner block has destroyed the StatusPipe by now, so any difference is a handle that
        // a half-finished start did not close.
        EXPECT_EQ(HandleCount(), handles);
    }
}

// A client is answered; when the pipe cannot take the next one, the answer says so and
// the pipe is no longer waited on.
TEST(ServiceCalls, AStatusPipeThatCannotListenAgainAnswersItsClientAndThenSaysWhy) {
    const ServiceApiPatch restore;
    ServiceCalls().CreateNamedPipeW = &CreateTestPipe;
    StatusPipe pipe;
    ASSERT_FALSE(pipe.Start());
    ASSERT_NE(pipe.Event(), nullptr);
    // Written by the client's thread and read here only after join, so it needs no lock.
    std::string received;
    // Started after pipe.Start has succeeded, so the pipe exists when the client opens it. Reading
    // has its own thread because it lasts until the answer has come, and the answer is given by
    // this one.
    std::thread client([&received] {
        const UniqueKernelHandle end(::CreateFileW(TestPipeName().c_str(), GENERIC_READ, 0, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(end);
        received = ReadStatusDocuments(end.Get());
    });
    // Signalled once the client has connected. Only then may the connect be replaced below, since
    // the first wait for a client has to be a real one.
    ASSERT_EQ(::WaitForSingleObject(pipe.Event(), 5000), WAIT_OBJECT_0);
    // From here on just the next listen can fail: the client already connected is served over the
    // existing connection.
    ServiceCalls().ConnectNamedPipe = [](HANDLE, LPOVERLAPPED) -> BOOL {
        ::SetLastError(ERROR_BAD_PIPE);
        return FALSE;
    };
    const std::optional<CallFailure> failure = pipe.Answer("text", "{}", "view");
    client.join();
    // The length is given because the text has NULs inside: 4 + 1 for "text", 2 + 1 for "{}" and 4
    // + 1 for "view" make 13. Without it the string would stop after "text".
    EXPECT_EQ(received, std::string("text\0{}\0view\0", 13));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->call, "ConnectNamedPipe");
    EXPECT_EQ(failure->error, static_cast<std::uint32_t>(ERROR_BAD_PIPE));
    EXPECT_EQ(pipe.Event(), nullptr);
}

// The client stops reading at the answer's end by itself: the service holds its loop until
// the client has closed its end (or a few seconds have passed).
TEST(ServiceCalls, TheStatusClientReadsTheAnswerToItsEndWithoutWaitingForTheService) {
    // A plain pipe made with the real calls instead of a StatusPipe, so the test decides when the
    // connection ends. It writes the answer, keeps the pipe open and sees whether the reader
    // returns.
    const UniqueKernelHandle server(::CreateNamedPipeW(TestPipeName().c_str(), PIPE_ACCESS_DUPLEX,
                                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 64, 0,
                                                       nullptr));
    ASSERT_NE(server.Get(), INVALID_HANDLE_VALUE);
    // Atomic because this thread polls it while the client's thread sets it.
    std::atomic<bool> read = false;
    std::string received;
    std::thread client([&] {
        const UniqueKernelHandle end(::CreateFileW(TestPipeName().c_str(), GENERIC_READ, 0, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
        if (end) received = ReadStatusDocuments(end.Get());
        read = true;
    });
    // The client may open the pipe between its creation and this call. The call then returns FALSE
    // with ERROR_PIPE_CONNECTED, which is a connection and no failure.
    ASSERT_TRUE(::ConnectNamedPipe(server.Get(), nullptr) ||
                ::GetLastError() == ERROR_PIPE_CONNECTED);
    // The literal's own closing NUL would make 14 bytes; 13 ends with the NUL after "view", the
    // last byte the client is meant to wait for.
    const std::string answer("text\0{}\0view\0", 13);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(server.Get(), answer.data(), static_cast<DWORD>(answer.size()),
                            &written, nullptr));
    // Only a client that hangs on waits this long; the connection then ends.
    for (int i = 0; i < 1000 && !read; ++i) std::this_thread::sleep_for(10ms);
    // Taken before the disconnect, which also ends the read of a client that hangs and would make
    // read true in either case. The loop above gives the client about ten seconds.
    const bool byItself = read;
    ::DisconnectNamedPipe(server.Get());
    client.join();
    EXPECT_TRUE(byItself);
    EXPECT_EQ(received, answer);
}

// A service of the test's own in Wine's service manager, removed again at the end.
class ScratchService {
public:
    // The process ID keeps test programs that run at the same time from creating and deleting each
    // other's service.
    ScratchService() : name_(L"DozewardenCallsTest" + std::to_wstring(::GetCurrentProcessId())) {
        // Without the manager the constructor stops and service_ stays empty. The object then
        // counts as false, and the tests assert on that before they go on.
        manager_ = UniqueServiceHandle(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (!manager_) return;
        const std::wstring path = L"\"" + ModulePath() + L"\"";
        service_ = UniqueServiceHandle(
            ::CreateServiceW(manager_.Get(), name_.c_str(), name_.c_str(), SERVICE_ALL_ACCESS,
                             SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                             path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    ~ScratchService() {
        // Deletion only marks the service; it goes once its handles are closed. The members are
        // destroyed after this body, service_ before manager_, and that completes it.
        if (service_) ::DeleteService(service_.Get());
    }
    ScratchService(const ScratchService&) = delete;
    ScratchService& operator=(const ScratchService&) = delete;

    explicit operator bool() const { return static_cast<bool>(service_); }
    const std::wstring& Name() const { return name_; }

private:
    std::wstring name_;
    UniqueServiceHandle manager_;
    UniqueServiceHandle service_;
};

// Each part of its own configuration the service cannot set is named with its error
// (the entry lists them all); the others are set all the same.
TEST(ServiceCalls, EachPartOfItsConfigurationTheServiceCannotSetIsNamedWithItsError) {
    const ScratchService scratch;
    ASSERT_TRUE(scratch) << ::GetLastError();
    // Both are static so that the patch of ChangeServiceConfig2W, which cannot capture, can read
    // the one and count in the other.
    static DWORD refusedLevel = 0;  // the ChangeServiceConfig2W level refused; 0: none
    static int changes = 0;
    // A row pairs the failures the service must list with the number of parts it still set, so it
    // shows both that the failure is named and that the other parts were not skipped.
    struct Row {
        const char* what;
        std::function<void()> patch;
        std::vector<ServiceConfigFailure> failures;
        int changes;  // the parts that were set
    };
    const Row rows[] = {
        {"the service manager",
         [] {
             // Without the manager there is no service handle to work on, so no part can be set:
             // one failure stands for them all and the count stays 0. The row for OpenServiceW
             // ends the same way.
             ServiceCalls().OpenSCManagerW = [](LPCWSTR, LPCWSTR, DWORD) -> SC_HANDLE {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return nullptr;
             };
         },
         {{"its configuration (OpenSCManagerW)", ERROR_ACCESS_DENIED}},
         0},
        {"the service",
         [] {
             ServiceCalls().OpenServiceW = [](SC_HANDLE, LPCWSTR, DWORD) -> SC_HANDLE {
                 ::SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
                 return nullptr;
             };
         },
         {{"its configuration (OpenServiceW)", ERROR_SERVICE_DOES_NOT_EXIST}},
         0},
        {"its configuration's query",
         [] {
             // The query is needed only for putting the path in quotes. The four settings made
             // through ChangeServiceConfig2W do not depend on it, hence four changes here and
             // three in each row below, where one of the four is refused.
             ServiceCalls().QueryServiceConfigW = [](SC_HANDLE, LPQUERY_SERVICE_CONFIGW, DWORD,
                                                     LPDWORD) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         {{"its program path in quotes", ERROR_ACCESS_DENIED}},
         4},
        {"its privileges",
         [] { refusedLevel = SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO; },
         {{"the privileges it needs", ERROR_ACCESS_DENIED}},
         3},
        {"its SID",
         [] { refusedLevel = SERVICE_CONFIG_SERVICE_SID_INFO; },
         {{"a service SID of its own", ERROR_ACCESS_DENIED}},
         3},
        {"its recovery",
         [] { refusedLevel = SERVICE_CONFIG_FAILURE_ACTIONS; },
         {{"its recovery actions", ERROR_ACCESS_DENIED}},
         3},
        {"its recovery's flag",
         [] { refusedLevel = SERVICE_CONFIG_FAILURE_ACTIONS_FLAG; },
         {{"its recovery on every failure", ERROR_ACCESS_DENIED}},
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ServiceApiPatch restore;
        // Wine refuses three of the levels itself (error 124): here each is set unless
        // refused, and nothing of the scratch service changes.
        refusedLevel = 0;
        // Static, so the count would otherwise run on from row to row. Like refusedLevel it is
        // reset before row.patch(), which may set the level to refuse.
        changes = 0;
        ServiceCalls().ChangeServiceConfig2W = [](SC_HANDLE, DWORD level, LPVOID) -> BOOL {
            // With refusedLevel at 0 nothing is refused, as the levels begin at 1.
            if (level == refusedLevel) {
                ::SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            ++changes;
            return TRUE;
        };
        row.patch();
        const DWORD handles = HandleCount();
        const std::vector<ServiceConfigFailure> failures = HardenServiceConfig(scratch.Name());
        // An ASSERT, because the loop below uses one index for both lists and must not start if
        // their lengths differ.
        ASSERT_EQ(failures.size(), row.failures.size());
        for (std::size_t i = 0; i < failures.size(); ++i) {
            EXPECT_EQ(failures[i].what, row.failures[i].what);
            EXPECT_EQ(failures[i].error, row.failures[i].error);
        }
        EXPECT_EQ(changes, row.changes);
        EXPECT_EQ(HandleCount(), handles);
    }
}

// The name the patched OpenServiceW opens instead of the service's own.
std::wstring openedInstead;
// Ignores the name it is asked for and opens the scratch service with the same manager and access.
// The checks then hold a real service handle and get as far as the query that a row refuses,
// whether or not the service itself is installed.
SC_HANDLE WINAPI OpenInstead(SC_HANDLE manager, LPCWSTR, DWORD access) {
    return ::OpenServiceW(manager, openedInstead.c_str(), access);
}

// What `check` says where it cannot read a fact: the line names the call and its error
// (under Wine as a check it cannot make), and the other checks go on.
TEST(ServiceCalls, ACheckThatCannotReadAFactNamesTheCallAndItsErrorInItsLine) {
    const ScratchService scratch;
    ASSERT_TRUE(scratch) << ::GetLastError();
    openedInstead = scratch.Name();
    struct Row {
        const char* what;
        std::function<void()> patch;
        // The lines that the refused call must change, with their exact text. Other lines of the
        // report are not compared, since they depend on the machine.
        std::vector<std::pair<std::string, std::string>> lines;  // name, what it says
    };
    const Row rows[] = {
        {"the service manager",
         [] {
             // One refused call shows in two lines, each with its own wording: the start type
             // names the call, the session check says that the state cannot be read. Both carry
             // error 5, ERROR_ACCESS_DENIED.
             ServiceCalls().OpenSCManagerW = [](LPCWSTR, LPCWSTR, DWORD) -> SC_HANDLE {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return nullptr;
             };
         },
         {{"service: start type", "Wine: OpenSCManagerW failed with error 5"},
          {"sessions: signs of life and sessions given up",
           "Wine: The service's state cannot be read (error 5)."}}},
        {"the service's configuration",
         [] {
             ServiceCalls().OpenServiceW = &OpenInstead;
             // Such queries are usually made first to learn the size, failing with
             // ERROR_INSUFFICIENT_BUFFER. Another error with a needed size of 0 is a real refusal.
             // Both lines that rest on this query have to say so.
             ServiceCalls().QueryServiceConfigW = [](SC_HANDLE, LPQUERY_SERVICE_CONFIGW, DWORD,
                                                     LPDWORD needed) -> BOOL {
                 *needed = 0;
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         {{"service: start type", "Wine: QueryServiceConfigW failed with error 5"},
          {"service: image path quoted", "Wine: QueryServiceConfigW failed with error 5"}}},
        {"the service's further configuration",
         [] {
             ServiceCalls().OpenServiceW = &OpenInstead;
             // Three checks read their facts through this one call, and each must report the
             // refusal in its own line instead of the first one ending the rest.
             ServiceCalls().QueryServiceConfig2W = [](SC_HANDLE, DWORD, LPBYTE, DWORD,
                                                      LPDWORD needed) -> BOOL {
                 *needed = 0;
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         {{"service: required privileges", "Wine: QueryServiceConfig2W failed with error 5"},
          {"service: service SID", "Wine: QueryServiceConfig2W failed with error 5"},
          {"service: recovery", "Wine: QueryServiceConfig2W failed with error 5"}}},
        {"the service's state",
         [] {
             ServiceCalls().OpenServiceW = &OpenInstead;
             ServiceCalls().QueryServiceStatusEx = [](SC_HANDLE, SC_STATUS_TYPE, LPBYTE, DWORD,
                                                      LPDWORD) -> BOOL {
                 ::SetLastError(ERROR_INVALID_HANDLE);
                 return FALSE;
             };
         },
         {{"sessions: signs of life and sessions given up",
           "Wine: The service's state cannot be read (error 6)."}}},
        {"the event source",
         [] {
             // Registry functions return their error and do not set the last error, so this patch
             // and those for the policy's keys give the code back directly.
             ServiceCalls().RegGetValueW = [](HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID,
                                              LPDWORD) -> LSTATUS { return ERROR_ACCESS_DENIED; };
         },
         {{"installation: event source", "Wine: RegGetValueW failed with error 5"}}},
        {"the processes",
         [] {
             // A failed snapshot is INVALID_HANDLE_VALUE and not null. The 8 in the expected line
             // is ERROR_NOT_ENOUGH_MEMORY.
             Api().CreateToolhelp32Snapshot = [](DWORD, DWORD) -> HANDLE {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return INVALID_HANDLE_VALUE;
             };
         },
         {{"sessions: one guard each", "Wine: CreateToolhelp32Snapshot failed with error 8"}}},
        // A key that cannot be read is not "no policy": the defaults may not be in effect.
        {"the policy's keys",
         [] {
             // Every key fails to open, so the one line has to list both places that could not be
             // read, each with its call, and not stop at the first.
             Api().RegOpenKeyExW = [](HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) -> LSTATUS {
                 return ERROR_ACCESS_DENIED;
             };
         },
         {{"installation: settings in effect",
           "cannot read all of computer policy (RegOpenKeyExW failed with error 5); service "
           "parameters (RegOpenKeyExW failed with error 5)"}}},
        {"the policy's values",
         [] {
             // A key that is there, whatever the test's prefix holds.
             Api().RegOpenKeyExW = [](HKEY root, LPCWSTR, DWORD options, REGSAM access,
                                      PHKEY key) -> LSTATUS {
                 // Opens Software under whichever root was asked for, so the opening succeeds and
                 // the refused enumeration below is the first thing to fail.
                 return ::RegOpenKeyExW(root, L"Software", options, access, key);
             };
             ServiceCalls().RegEnumValueW = [](HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD,
                                               LPBYTE,
                                               LPDWORD) -> LSTATUS { return ERROR_INVALID_HANDLE; };
         },
         {{"installation: settings in effect",
           "cannot read all of computer policy (RegEnumValueW failed with error 6); service "
           "parameters (RegEnumValueW failed with error 6)"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ServiceApiPatch restore;
        row.patch();
        // Runs every check and not just the one affected, so the count at the end of the pass
        // shows that a refused call did not cut the report short.
        const FieldReport report = CheckThisMachine();
        for (const auto& [name, seen] : row.lines) {
            SCOPED_TRACE(name);
            const CheckLine* found = nullptr;
            for (const CheckLine& line : report.Lines()) {
                if (line.name == name) found = &line;
            }
            ASSERT_NE(found, nullptr);
            // A fact that could not be read is neither passed nor failed. Either of those verdicts
            // would claim something about the machine that the check does not know.
            EXPECT_EQ(found->verdict, Verdict::kCannotCheck);
            EXPECT_EQ(found->seen, seen);
        }
        // Every check still has its line: the files, the template, the settings.
        EXPECT_GE(report.Lines().size(), 8U);
    }
}

// The real system's calls under the service's loop, with its entries recorded and one
// session (1, at the console) to guard.
class RecordingSystem final : public WindowsServiceSystem {
public:
    struct Entry {
        std::int32_t id;
        std::string text;
    };
    std::uint32_t ConsoleSessionId() override { return 1; }
    // No further sessions are listed, so the guard under test is the one for the console's session
    // and the real sessions of the machine stay out of it.
    SessionList ListSessions() override { return SessionList{true, 0, {}}; }
    // Called on the service's thread while the test's thread searches the entries, hence the lock
    // here and in the methods that read. The entry is kept in memory, and nothing goes to the
    // system's event log.
    void WriteEntry(const std::string& text, std::int32_t, std::int32_t eventId,
                    const std::vector<std::uint8_t>&) override {
        const std::lock_guard lock(mutex_);
        entries_.push_back({eventId, text});
    }
    std::size_t Count(std::int32_t id) const {
        const std::lock_guard lock(mutex_);
        std::size_t count = 0;
        for (const Entry& entry : entries_) count += entry.id == id ? 1 : 0;
        return count;
    }
    // Returns a copy of the first entry with this ID. A reference would not survive the lock, as
    // the next push_back may move the entries.
    std::optional<Entry> Find(std::int32_t id) const {
        const std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_) {
            if (entry.id == id) return entry;
        }
        return std::nullopt;
    }
    // Looks every 10 ms and returns at once if the entry was written before the call. The lock is
    // taken inside Find and not held during the sleep, so the service can write meanwhile.
    bool WaitFor(std::int32_t id, std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!Find(id)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Serves on a thread of its own for as long as the object lives. The order of the members matters:
// the pipe's patch is in place before the thread starts, and service_ exists before the thread
// that uses it.
class ServedWithRealCalls {
public:
    explicit ServedWithRealCalls(RecordingSystem& system)
        : service_(system, GuardProgram().path, L"--gtest_filter=-*"),
          thread_([this] { service_.Serve(); }) {}
    // Stop lets Serve return and join waits for that, both before the members are destroyed. When
    // this is done no service code is running, so the test may read the entries and restore the
    // tables.
    ~ServedWithRealCalls() {
        service_.Stop();
        thread_.join();
    }

private:
    // Saves the tables as the test has patched them and puts that state back, so the test's own
    // patches outlast this object.
    const OwnStatusPipe pipe_;
    GuardService service_;
    std::thread thread_;
};

// The guard the patched start made, started suspended so that it runs until ended, and
// the test's own handle of it.
UniqueKernelHandle startedGuard;
// Ignores the token, the flags and the startup data of the service's request and starts the
// program as the test's own user. Suspended, it never gets to run and end by itself, so its end
// must come from the service.
BOOL WINAPI StartSuspended(HANDLE, LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR directory,
                           LPSTARTUPINFOW, LPPROCESS_INFORMATION process) {
    // A plain startup record of its own: the service's belongs to flags that this start does not
    // pass on.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!::CreateProcessW(application, commandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                          nullptr, directory, &startup, process)) {
        return FALSE;
    }
    HANDLE copy = nullptr;
    // The service closes its own handle when it gives the guard up. This copy keeps the process
    // object alive, so that the test can still wait on it and read its exit code. If copying
    // fails, startedGuard stays empty and the test stops at its assertion.
    if (::DuplicateHandle(::GetCurrentProcess(), process->hProcess, ::GetCurrentProcess(), &copy, 0,
                          FALSE, DUPLICATE_SAME_ACCESS)) {
        startedGuard = UniqueKernelHandle(copy);
    }
    return TRUE;
}

// A start that fails is written as the service's 1048, naming the call and its error; a
// guard whose end cannot be watched is ended again, and its start counts as failed.
TEST(ServiceCalls, TheServiceWritesAFailedStartWithItsCallAndEndsAGuardItCannotWatch) {
    {
        // Belongs to the inner block, so the refused token query is undone before the second half
        // installs patches of its own.
        const ServiceApiPatch restore;
        ServiceCalls().WTSQueryUserToken = [](ULONG, PHANDLE) -> BOOL {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        };
        // Declared outside the service's block, as the service writes to it until its thread has
        // been joined and the test reads it afterwards.
        RecordingSystem system;
        {
            const ServedWithRealCalls service(system);
            ASSERT_TRUE(system.WaitFor(kEventGuardStartFailed, 10s));
        }
        const std::string text = system.Find(kEventGuardStartFailed)->text;
        EXPECT_NE(text.find("WTSQueryUserToken"), std::string::npos) << text;
        // 5 is ERROR_ACCESS_DENIED, set by the patch. The entry has to carry the number and the
        // system's text as well as the call.
        EXPECT_NE(text.find("error 5"), std::string::npos) << text;
        EXPECT_NE(text.find(SystemMessage(ERROR_ACCESS_DENIED)), std::string::npos) << text;
    }
    const ServiceApiPatch restore;
    ServiceCalls().WTSQueryUserToken = &OwnTokenForSession;
    ServiceCalls().CreateProcessAsUserW = &StartSuspended;
    // The start itself succeeds and the watch on the new process is refused. The service would not
    // learn of this guard's end, so it must not keep it.
    ServiceCalls().RegisterWaitForSingleObject = [](PHANDLE, HANDLE, WAITORTIMERCALLBACK, PVOID,
                                                    ULONG, ULONG) -> BOOL {
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    };
    // The handle is global; emptying it makes sure that the guard found below was started by this
    // service.
    startedGuard.Reset();
    RecordingSystem system;
    {
        const ServedWithRealCalls service(system);
        ASSERT_TRUE(system.WaitFor(kEventGuardStartFailed, 10s));
        ASSERT_TRUE(startedGuard);
        // Checked while the service is still running, so the guard's end follows from the refused
        // watch and not from the service stopping. A process ends some time after the request,
        // hence the wait.
        ASSERT_EQ(::WaitForSingleObject(startedGuard.Get(), 5000), WAIT_OBJECT_0);
        DWORD exitCode = 0;
        ASSERT_TRUE(::GetExitCodeProcess(startedGuard.Get(), &exitCode));
        EXPECT_EQ(exitCode, kExitCodeEndedByService);
    }
    startedGuard.Reset();
    const std::string text = system.Find(kEventGuardStartFailed)->text;
    EXPECT_NE(text.find("RegisterWaitForSingleObject"), std::string::npos) << text;
    // 1450 is ERROR_NO_SYSTEM_RESOURCES, the error of the refused watch: the entry names the
    // reason the guard was given up and not the call that ended it.
    EXPECT_NE(text.find("error 1450"), std::string::npos) << text;
}

// The service's own calls: without its events, its handler or its wait it cannot run, and
// says which call failed in 1049; a state Windows was not told of is said once in 1014,
// and the service guards on.
TEST(ServiceCalls, TheServiceSaysWhichOfItsOwnCallsFailedAndStopsOnlyWhereItMust) {
    // The flag registered chooses between Run, which goes through the control handler and the
    // state calls, and Serve, which does not need the service control manager. A named call in
    // failed means that the thread must end without being told to.
    struct Row {
        const char* what;
        std::function<void()> patch;
        bool registered;      // run as under the service control manager
        const char* failed;   // the call 1049 names; nullptr: it serves until stopped
    };
    const Row rows[] = {
        {"its events",
         [] {
             ServiceCalls().CreateEventW = [](LPSECURITY_ATTRIBUTES, BOOL, BOOL,
                                              LPCWSTR) -> HANDLE {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return nullptr;
             };
         },
         false, "CreateEventW"},
        {"its wait",
         [] {
             ServiceCalls().WaitForMultipleObjects = [](DWORD, const HANDLE*, BOOL,
                                                        DWORD) -> DWORD {
                 ::SetLastError(ERROR_INVALID_HANDLE);
                 return WAIT_FAILED;
             };
         },
         false, "WaitForMultipleObjects"},
        {"its control handler",
         [] {
             ServiceCalls().RegisterServiceCtrlHandlerExW =
                 [](LPCWSTR, LPHANDLER_FUNCTION_EX, LPVOID) -> SERVICE_STATUS_HANDLE {
                 ::SetLastError(ERROR_SERVICE_NOT_IN_EXE);
                 return nullptr;
             };
         },
         true, "RegisterServiceCtrlHandlerExW"},
        {"telling Windows its state",
         [] {
             // A made-up handle that is not null, so registering seems to have worked and the
             // service goes on to report its states. It never reaches Windows, since
             // SetServiceStatus is replaced as well.
             ServiceCalls().RegisterServiceCtrlHandlerExW =
                 [](LPCWSTR, LPHANDLER_FUNCTION_EX, LPVOID) -> SERVICE_STATUS_HANDLE {
                 return reinterpret_cast<SERVICE_STATUS_HANDLE>(0x1234);
             };
             ServiceCalls().SetServiceStatus = [](SERVICE_STATUS_HANDLE, LPSERVICE_STATUS) -> BOOL {
                 ::SetLastError(ERROR_INVALID_HANDLE);
                 return FALSE;
             };
         },
         true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ServiceApiPatch restore;
        // Nobody is logged on: no guard starts.
        ServiceCalls().WTSQueryUserToken = [](ULONG, PHANDLE) -> BOOL {
            ::SetLastError(ERROR_NO_TOKEN);
            return FALSE;
        };
        row.patch();
        RecordingSystem system;
        // Made after row.patch(), so it keeps the row's changes when it restores, and before the
        // service, which needs the test's pipe name from its start. It is destroyed before
        // restore, so the original tables come back last.
        const OwnStatusPipe pipe;
        GuardService service(system, GuardProgram().path, L"--gtest_filter=-*");
        // Starts as a value that is not NO_ERROR, so the success check at the end cannot pass on a
        // result that the thread never stored.
        std::atomic<DWORD> result = 0xFFFFFFFF;
        std::thread thread([&] { result = row.registered ? service.Run() : service.Serve(); });
        // These rows join without calling Stop: the service has to give up by itself. If it went
        // on serving, the test would hang here.
        if (row.failed) {
            thread.join();
            EXPECT_NE(result.load(), static_cast<DWORD>(NO_ERROR));
            const auto failed = system.Find(kEventServiceFailed);
            ASSERT_TRUE(failed);
            EXPECT_NE(failed->text.find(row.failed), std::string::npos) << failed->text;
            continue;
        }
        // EXPECT and not ASSERT: returning here would destroy a thread that was not joined, which
        // ends the whole program. Stop and join have to run even if the entry never came.
        EXPECT_TRUE(system.WaitFor(kEventServiceStarted, 10s));
        service.Stop();
        thread.join();
        EXPECT_EQ(result.load(), static_cast<DWORD>(NO_ERROR));
        EXPECT_FALSE(system.Find(kEventServiceFailed));
        // SetServiceStatus is refused for every state the service reports, so a count of one shows
        // that it says this once and not each time.
        ASSERT_EQ(system.Count(kEventServiceStatusUnset), 1U) << "one entry per run";
        const std::string text = system.Find(kEventServiceStatusUnset)->text;
        // The single entry is about the first state it tried to report, that it is starting, with
        // error 6, the ERROR_INVALID_HANDLE of the patch.
        EXPECT_NE(text.find("that it is starting: SetServiceStatus failed with error 6"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace dozewarden::win32
