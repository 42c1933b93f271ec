#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ApiPatch.h"
#include "ChildProgram.h"
#include "common/WideText.h"
#include "common/EventLogWriter.h"
#include "session/WindowsSession.h"
#include "common/Handles.h"
#include "common/WideText.h"
#include "startup/Guard.h"
#include "window/SystemClock.h"

// The whole guard under Wine: real window, timers, input and session control, with
// the Windows calls made to fail one at a time through the program's table of calls.
// The test drives the checks on its own thread with a clock of its own, serving the
// window after each as the window's thread would; the last tests run the checks' thread.

namespace dozewarden::win32 {
namespace {

using testing::ApiPatch;

// The desk the fake input calls report: cursor, last-input tick and a tapped key.
struct Desk {
    POINT cursor{400, 300};
    DWORD lastInput = 1;
    int tappedKey = 0;
    int locks = 0;
    int exits = 0;
    DWORD lockError = 0;  // 0: the lock works
    DWORD exitError = 0;
};
Desk desk;

class TestClock final : public Clock {
public:
    std::uint64_t now = 1'000'000;
    std::uint64_t NowMilliseconds() override { return now; }
    std::string DateTimeText() override { return "1/2/2026 3:04:05 AM"; }
};

struct Entry {
    std::int32_t id;
    std::int32_t type;
    std::string text;
};

class RecordingLog final : public EventLog {
public:
    std::vector<Entry> entries;
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override {
        entries.push_back({eventId, entryType, text});
        return true;
    }
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (const Entry& entry : entries) ids.push_back(entry.id);
        return ids;
    }
    const Entry* Find(std::int32_t id) const {
        for (const Entry& entry : entries) {
            if (entry.id == id) return &entry;
        }
        return nullptr;
    }
    int Count(std::int32_t id) const {
        int count = 0;
        for (const Entry& entry : entries) count += entry.id == id ? 1 : 0;
        return count;
    }
};

// Input and the two session calls as the desk says; nothing really locks or logs off.
void UseTheDesk() {
    desk = Desk{};
    Api().GetCursorPos = [](LPPOINT point) -> BOOL {
        *point = desk.cursor;
        return TRUE;
    };
    Api().GetLastInputInfo = [](PLASTINPUTINFO info) -> BOOL {
        info->dwTime = desk.lastInput;
        return TRUE;
    };
    Api().GetAsyncKeyState = [](int key) -> SHORT {
        if (key != desk.tappedKey) return 0;
        desk.tappedKey = 0;
        return 0x0001;
    };
    Api().LockWorkStation = []() -> BOOL {
        ++desk.locks;
        ::SetLastError(desk.lockError);
        return desk.lockError == 0;
    };
    Api().ExitWindowsEx = [](UINT, DWORD) -> BOOL {
        ++desk.exits;
        ::SetLastError(desk.exitError);
        return desk.exitError == 0;
    };
}

class GuardTest : public ::testing::Test {
protected:
    GuardTest() {
        UseTheDesk();
        settings_.ComputerName = "DESK";
        settings_.TimeoutSeconds = 3;
        settings_.WarningSeconds = 2;
        settings_.TimeoutAction = "lock";
    }

    // Builds and starts the guard; the events go to log (the recording one by default).
    // channel: as the service gives it, for a guard of the service's.
    std::optional<CallFailure> Start(EventLog* log = nullptr,
                                     std::optional<GuardChannel> channel = std::nullopt) {
        guard_.emplace(settings_, sources_,
                       GuardServices{clock_, log ? *log : log_, session_, nullptr, membership_,
                                     nullptr, language_},
                       channel);
        return guard_->Start(::GetModuleHandleW(nullptr), {});
    }
    HWND Window() { return guard_->Window().Handle(); }
    // Whether the warning shows: on every monitor, or (checked too) on none.
    bool WarningShown() {
        WarningScreens& warnings = guard_->Window().Warnings();
        std::size_t shown = 0;
        for (std::size_t i = 0; i < warnings.Count(); ++i) {
            shown += ::IsWindowVisible(warnings.Panel(i).Handle()) ? 1u : 0u;
        }
        EXPECT_TRUE(shown == 0 || shown == warnings.Count()) << shown << " shown";
        EXPECT_FALSE(::IsWindowVisible(Window()));  // the program's own window never shows
        return shown > 0;
    }

    // One tick of the check timer, one second after the previous one, and the window's
    // thread showing what it asked for.
    void Check() {
        clock_.now += 1000;
        guard_->Check();
        guard_->ServeWindow();
    }
    void Checks(int count) {
        for (int i = 0; i < count; ++i) Check();
    }
    // Input of every kind at once: the cursor moves, a key is tapped, the tick moves.
    void Activity() {
        desk.cursor.x += 7;
        desk.tappedKey = 'A';
        desk.lastInput = static_cast<DWORD>(clock_.now + 500);
        Check();
    }
    // The check timer's next tick, when the guard asked for it.
    void ArmedCheck() {
        clock_.now += guard_->NextCheckMs();
        guard_->Check();
        guard_->ServeWindow();
    }
    // Two idle periods, each long enough for the action; returns the session calls.
    int TwoIdlePeriods() {
        Activity();
        Checks(5);
        Activity();
        Checks(5);
        return desk.locks + desk.exits;
    }

    Settings settings_;
    SettingsSources sources_;
    // The tests read the window in English, whatever language Wine runs in.
    std::optional<std::string> language_ = "en-US";
    TestClock clock_;
    RecordingLog log_;
    WindowsSession session_;
    GroupMembership* membership_ = nullptr;  // the process's token unless a test sets one
    ApiPatch patch_;
    std::optional<Guard> guard_;
};

TEST_F(GuardTest, StartsHiddenAndActsOnceInEveryIdlePeriod) {
    ASSERT_FALSE(Start());
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1000, 1001}));
    EXPECT_FALSE(WarningShown());

    Activity();
    Check();
    EXPECT_FALSE(WarningShown());
    Check();
    EXPECT_TRUE(WarningShown());
    Checks(2);
    EXPECT_EQ(desk.locks, 1);
    EXPECT_EQ(log_.Ids().back(), 1021);
    Activity();
    EXPECT_FALSE(WarningShown());
    Checks(5);
    EXPECT_EQ(desk.locks, 2);
}

// The window speaks the user's display language; the entries stay English and the
// settings entry says which language the window uses.
TEST_F(GuardTest, TheWindowSpeaksTheDisplayLanguageAndTheEntriesStayEnglish) {
    language_ = "de-AT";
    sources_.TimeoutAction = SettingSource::kCommandLine;
    const std::optional<CallFailure> failure = Start();
    ASSERT_FALSE(failure) << failure->call << " " << failure->error;
    WarningScreens& warnings = guard_->Window().Warnings();
    ASSERT_GT(warnings.Count(), 0u);
    const auto line = [&](int id) {
        wchar_t text[256] = {};
        ::SendMessageW(::GetDlgItem(warnings.Panel(0).Handle(), id), WM_GETTEXT, 256,
                       reinterpret_cast<LPARAM>(text));
        return FromWide(text);
    };
    EXPECT_EQ(line(kLabel1Id), "!!! ACHTUNG !!!");
    EXPECT_EQ(line(kStatusId), "Abmeldung nach 3 Sekunden Leerlauf.");
    const Entry* settings = log_.Find(kEventSettings);
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->text.find("\r\n\r\nWindow language: de (German), for the display "
                                  "language de-AT."),
              std::string::npos)
        << settings->text;
    EXPECT_NE(settings->text.find("WarningCaption=\"!!! WARNING !!!\" (default)"),
              std::string::npos);

    Activity();
    Checks(2);
    ASSERT_TRUE(WarningShown());
    EXPECT_EQ(line(kStatusId), "Sie werden abgemeldet, wenn die Zeit abgelaufen ist.");
    EXPECT_EQ(line(kTimerId), "Noch 2 Sekunden auf DESK");
    Checks(2);
    const Entry* locked = log_.Find(kEventLocked);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->text, "The computer was declared idle at 1/2/2026 3:04:05 AM, after 3. "
                            "The workstation will now be LOCKED.");
}

TEST_F(GuardTest, ARefusedLockIsReportedOnceAndTriedAgainEveryMinuteUntilTheUserReturns) {
    desk.lockError = ERROR_CALL_NOT_IMPLEMENTED;
    ASSERT_FALSE(Start());
    Activity();
    Checks(5);
    ASSERT_EQ(desk.locks, 1);
    const Entry* failed = log_.Find(kEventActionFailed);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->type, kEntryError);
    EXPECT_NE(failed->text.find("LockWorkStation returned error 120 ("), std::string::npos)
        << failed->text;
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1000, 1001, 1021, 1030}));

    Checks(121);
    EXPECT_EQ(desk.locks, 3);
    EXPECT_EQ(log_.entries.size(), 4u);  // the same failure is not written again

    desk.lockError = 0;
    Checks(60);
    EXPECT_EQ(desk.locks, 4);
    EXPECT_EQ(log_.Ids().back(), kEventActionRetrySucceeded);
    Checks(120);
    EXPECT_EQ(desk.locks, 4);

    desk.lockError = ERROR_ACCESS_DENIED;
    Activity();
    Checks(5);
    EXPECT_EQ(desk.locks, 5);
    EXPECT_EQ(log_.Ids().back(), kEventActionFailed);
}

TEST_F(GuardTest, ARefusedLogOffNamesExitWindowsExAndAMissingPrivilege) {
    settings_.TimeoutAction = "logout";
    desk.exitError = ERROR_PRIVILEGE_NOT_HELD;
    // Enabling the privilege "succeeds" without assigning it.
    Api().AdjustTokenPrivileges = [](HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES,
                                     PDWORD) -> BOOL {
        ::SetLastError(ERROR_NOT_ALL_ASSIGNED);
        return TRUE;
    };
    ASSERT_FALSE(Start());
    Activity();
    Checks(5);
    EXPECT_EQ(desk.exits, 1);
    const Entry* failed = log_.Find(kEventActionFailed);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->text.find("ExitWindowsEx returned error 1314"), std::string::npos);
    EXPECT_NE(failed->text.find("AdjustTokenPrivileges returned error 1300"), std::string::npos)
        << failed->text;
    Checks(60);
    EXPECT_EQ(desk.exits, 2);
}

// A guard that the service started may not open its own token to change its privileges;
// the service turned the shutdown privilege on before. The guard still asks Windows for
// the session end, and a refusal's 1030 blames the privilege only when it is really off.
TEST_F(GuardTest, ATokenThatMayNotBeAdjustedStillEndsTheSessionAndBlamesOnlyAPrivilegeThatIsOff) {
    settings_.TimeoutAction = "logout";
    desk.exitError = ERROR_ACCESS_DENIED;
    Api().OpenProcessToken = [](HANDLE process, DWORD access, PHANDLE token) -> BOOL {
        if ((access & TOKEN_ADJUST_PRIVILEGES) != 0) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return ::OpenProcessToken(process, access, token);
    };
    UniqueToken own;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                                   own.Put()));
    const auto setPrivilege = [&](DWORD attributes) {
        TOKEN_PRIVILEGES change{};
        change.PrivilegeCount = 1;
        ASSERT_TRUE(::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &change.Privileges[0].Luid));
        change.Privileges[0].Attributes = attributes;
        ASSERT_TRUE(::AdjustTokenPrivileges(own.Get(), FALSE, &change, 0, nullptr, nullptr));
        ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    };
    struct Row {
        const char* what;
        DWORD attributes;
        bool blamesPrivilege;
    };
    const Row rows[] = {
        {"the privilege is on, as the service left it", SE_PRIVILEGE_ENABLED, false},
        {"the privilege is off", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setPrivilege(row.attributes);
        desk.exits = 0;
        log_.entries.clear();
        ASSERT_FALSE(Start());
        Activity();
        Checks(5);
        EXPECT_EQ(desk.exits, 1);
        const Entry* failed = log_.Find(kEventActionFailed);
        ASSERT_NE(failed, nullptr);
        EXPECT_NE(failed->text.find("ExitWindowsEx returned error 5"), std::string::npos);
        EXPECT_EQ(failed->text.find("The shutdown privilege could not be enabled: "
                                    "OpenProcessToken returned error 5") != std::string::npos,
                  row.blamesPrivilege)
            << failed->text;
        guard_.reset();
    }
    setPrivilege(0);
}

// Each call that may fail while the program runs: the program goes on checking, and
// every idle period still ends in the action.
TEST_F(GuardTest, EveryFailureWhileRunningLeavesAWorkingGuard) {
    struct Row {
        const char* what;
        std::function<void()> patch;
        std::int32_t warningEntry;  // 0 when none is expected
        bool realEventLog = false;
    };
    const Row rows[] = {
        {"cursor query",
         [] {
             Api().GetCursorPos = [](LPPOINT) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         0},
        {"last-input tick",
         [] {
             Api().GetLastInputInfo = [](PLASTINPUTINFO) -> BOOL {
                 ::SetLastError(ERROR_INVALID_PARAMETER);
                 return FALSE;
             };
         },
         0},
        {"key-state query", [] { Api().GetAsyncKeyState = [](int) -> SHORT { return 0; }; }, 0},
        {"raw-input registration, needed without the last-input tick",
         [] {
             Api().GetLastInputInfo = [](PLASTINPUTINFO) -> BOOL {
                 ::SetLastError(ERROR_INVALID_PARAMETER);
                 return FALSE;
             };
             Api().RegisterRawInputDevices = [](PCRAWINPUTDEVICE, UINT, UINT) -> BOOL {
                 ::SetLastError(ERROR_INVALID_PARAMETER);
                 return FALSE;
             };
         },
         kEventWatchWeakened},
        {"raw-input data",
         [] {
             Api().GetRawInputData = [](HRAWINPUT, UINT, LPVOID, PUINT, UINT) -> UINT {
                 ::SetLastError(ERROR_INVALID_HANDLE);
                 return static_cast<UINT>(-1);
             };
         },
         0},
        {"fonts",
         [] {
             Api().CreateFontW = [](int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD,
                                    DWORD, DWORD, DWORD, LPCWSTR) -> HFONT {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return nullptr;
             };
         },
         kEventWatchWeakened},
        {"flash timer",
         [] {
             Api().SetTimer = [](HWND, UINT_PTR, UINT, TIMERPROC) -> UINT_PTR {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return 0;
             };
         },
         kEventTimerFailed},
        {"event source",
         [] {
             Api().RegisterEventSourceW = [](LPCWSTR, LPCWSTR) -> HANDLE {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return nullptr;
             };
         },
         0, true},
        {"event report",
         [] {
             Api().ReportEventW = [](HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCWSTR*,
                                     LPVOID) -> BOOL {
                 ::SetLastError(ERROR_LOG_FILE_FULL);
                 return FALSE;
             };
         },
         0, true},
        {"process token",
         [] {
             Api().OpenProcessToken = [](HANDLE, DWORD, PHANDLE) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         0},
        {"privilege lookup",
         [] {
             Api().LookupPrivilegeValueW = [](LPCWSTR, LPCWSTR, PLUID) -> BOOL {
                 ::SetLastError(ERROR_NO_SUCH_PRIVILEGE);
                 return FALSE;
             };
         },
         0},
        {"privilege adjustment",
         [] {
             Api().AdjustTokenPrivileges = [](HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD,
                                              PTOKEN_PRIVILEGES, PDWORD) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const char* action : {"lock", "logout"}) {
            SCOPED_TRACE(action);
            const ApiPatch restore;
            UseTheDesk();
            row.patch();
            settings_.TimeoutAction = action;
            log_.entries.clear();
            WindowsEventLog realLog;
            ASSERT_FALSE(Start(row.realEventLog ? &realLog : nullptr));
            // A message that another program can make up is no reason to stop.
            ::SendMessageW(Window(), WM_INPUT, RIM_INPUT, 0x1234);
            EXPECT_EQ(TwoIdlePeriods(), 2);
            if (row.warningEntry != 0) {
                // One warning, however often the call failed.
                const std::vector<std::int32_t> ids = log_.Ids();
                EXPECT_EQ(std::count(ids.begin(), ids.end(), row.warningEntry), 1);
                const Entry* warning = log_.Find(row.warningEntry);
                ASSERT_NE(warning, nullptr);
                EXPECT_EQ(warning->type, kEntryWarning);
            }
            EXPECT_TRUE(::IsWindow(Window()));
            EXPECT_EQ(log_.Find(kEventActionFailed), nullptr);
            guard_.reset();
        }
    }
}

TEST_F(GuardTest, AStartWithoutWindowClassWindowOrCheckTimerEndsWithAnErrorEntry) {
    struct Row {
        const char* call;
        std::function<void()> patch;
    };
    const Row rows[] = {
        {"RegisterClassExW",
         [] {
             Api().RegisterClassExW = [](const WNDCLASSEXW*) -> ATOM {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return 0;
             };
         }},
        {"CreateWindowExW",
         [] {
             Api().CreateWindowExW = [](DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND,
                                        HMENU, HINSTANCE, LPVOID) -> HWND {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return nullptr;
             };
         }},
        {"CreateWaitableTimerExW",
         [] {
             Api().CreateWaitableTimerExW = [](LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD,
                                               DWORD) -> HANDLE {
                 ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                 return nullptr;
             };
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        const ApiPatch restore;
        row.patch();
        log_.entries.clear();
        const std::optional<CallFailure> failure = Start();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->call, row.call);
        EXPECT_EQ(failure->error, static_cast<std::uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
        ASSERT_FALSE(log_.entries.empty());
        EXPECT_EQ(log_.entries.back().id, kEventStartupFailed);
        EXPECT_EQ(log_.entries.back().type, kEntryError);
        EXPECT_NE(log_.entries.back().text.find(row.call), std::string::npos);
        guard_.reset();
    }
}

TEST_F(GuardTest, ADestroyMessageFromOutsideNeitherDestroysNorOrphansTheWindow) {
    ASSERT_FALSE(Start());
    for (const UINT message : {UINT{WM_NCDESTROY}, UINT{WM_DESTROY}, UINT{WM_CLOSE}}) {
        ::SendMessageW(Window(), message, 0, 0);
        ::PostMessageW(Window(), message, 0, 0);
    }
    MSG pending{};
    while (::PeekMessageW(&pending, Window(), 0, 0, PM_REMOVE)) {
        if (pending.message != WM_TIMER) ::DispatchMessageW(&pending);
    }
    ASSERT_TRUE(::IsWindow(Window()));
    EXPECT_EQ(TwoIdlePeriods(), 2);
}

// The three switches, through the table of calls.

TEST_F(GuardTest, WhileAProgramKeepsTheDisplayOnTheIdleTimeStandsStill) {
    settings_.IgnoreWhileDisplayRequired = true;
    static ULONG executionState;
    executionState = ES_CONTINUOUS | ES_DISPLAY_REQUIRED;
    Api().CallNtPowerInformation = [](int level, void*, ULONG, void* output, ULONG size) -> LONG {
        if (level != 16 || size != sizeof(ULONG)) return static_cast<LONG>(0xC000000DL);
        *static_cast<ULONG*>(output) = executionState;
        return 0;
    };
    ASSERT_FALSE(Start());
    Activity();
    Checks(60);
    EXPECT_EQ(desk.locks, 0);
    EXPECT_FALSE(WarningShown());
    const Entry* hold = log_.Find(kEventDisplayHold);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->type, kEntryInformation);
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1000, 1001, 1061}));

    // The film ends: the count goes on, the warning comes and then the lock.
    executionState = ES_CONTINUOUS;
    Checks(2);
    EXPECT_TRUE(WarningShown());
    Checks(2);
    EXPECT_EQ(desk.locks, 1);
}

TEST_F(GuardTest, TheShellsPresentationModeHoldsTheCountAndOtherStatesDoNot) {
    settings_.IgnoreWhileDisplayRequired = true;
    static int shellState;
    Api().SHQueryUserNotificationState = [](int* state) -> HRESULT {
        *state = shellState;
        return S_OK;
    };
    struct Row {
        int state;
        bool holds;
    };
    // Busy (2) is any full-screen program and says nothing about being watched.
    for (const Row row : {Row{4, true}, Row{3, true}, Row{2, false}, Row{5, false}}) {
        SCOPED_TRACE(row.state);
        shellState = row.state;
        desk.locks = 0;
        ASSERT_FALSE(Start());
        Activity();
        Checks(10);
        EXPECT_EQ(desk.locks, row.holds ? 0 : 1);
        guard_.reset();
    }
    // Without answers from Windows, the count runs as usual.
    Api().SHQueryUserNotificationState = [](int*) -> HRESULT { return E_FAIL; };
    Api().CallNtPowerInformation = [](int, void*, ULONG, void*, ULONG) -> LONG {
        return static_cast<LONG>(0xC0000022L);
    };
    desk.locks = 0;
    ASSERT_FALSE(Start());
    Activity();
    Checks(5);
    EXPECT_EQ(desk.locks, 1);
}

TEST_F(GuardTest, WaitingForTheFirstInputNothingCountsAndThenAnEntrySaysWhenCountingBegan) {
    settings_.WaitForFirstInput = true;
    ASSERT_FALSE(Start());
    Checks(600);
    EXPECT_EQ(desk.locks, 0);
    EXPECT_FALSE(WarningShown());
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1000, 1001}));

    Activity();
    const Entry* began = log_.Find(kEventCountingBegan);
    ASSERT_NE(began, nullptr);
    EXPECT_EQ(began->type, kEntryInformation);
    EXPECT_NE(began->text.find("1/2/2026 3:04:05 AM"), std::string::npos) << began->text;
    Checks(4);
    EXPECT_EQ(desk.locks, 1);
    Activity();
    Checks(4);
    EXPECT_EQ(desk.locks, 2);
    const std::vector<std::int32_t> ids = log_.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kEventCountingBegan), 1);
}

// Taps and moves sent with SendInput, as a program sends them; the hooks, on a thread
// of their own, have seen them a moment later, while this thread pumps nothing.
void TapsFromAProgram(int taps) {
    for (int i = 0; i < taps; ++i) {
        INPUT keys[2]{};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_F13;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, keys, sizeof(INPUT));
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dx = 3;
        move.mi.dy = 2;
        move.mi.dwFlags = MOUSEEVENTF_MOVE;
        ::SendInput(1, &move, sizeof(INPUT));
    }
    ::Sleep(300);
}

TEST_F(GuardTest, WithInjectedInputIgnoredSendInputDoesNotKeepTheSessionAlive) {
    settings_.IgnoreInjectedInput = true;
    // No warning before the action: under Wine a window that appears under the resting
    // pointer (here in the middle of the screen) makes a device move of its own, and the
    // test cannot move the pointer away (the end-to-end tests do, with xdotool).
    settings_.WarningSeconds = 0;
    ASSERT_FALSE(Start());
    ASSERT_NE(guard_->FilteredInput(), nullptr);
    Check();  // the first check takes its readings
    for (int second = 0; second < 5 && desk.locks == 0; ++second) {
        TapsFromAProgram(2);
        // What the system reports would count as input; only the devices' does here.
        desk.cursor.x += 5;
        desk.tappedKey = 'A';
        desk.lastInput = static_cast<DWORD>(clock_.now);
        Check();
    }
    EXPECT_EQ(desk.locks, 1);
    const Entry* ignored = log_.Find(kEventInjectedInputIgnored);
    ASSERT_NE(ignored, nullptr);
    EXPECT_EQ(ignored->type, kEntryInformation);
    const std::vector<std::int32_t> ids = log_.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kEventInjectedInputIgnored), 1);
}

TEST_F(GuardTest, WithoutItsHooksIgnoringInjectedInputWarnsAndCountsAllInput) {
    // The hooks' thread cannot join the window's desktop (where the hooks would see the
    // user's input), or cannot set them there.
    struct Refusal {
        const char* call;
        std::function<void()> patch;
    };
    const Refusal refusals[] = {
        {"SetThreadDesktop",
         [] {
             Api().SetThreadDesktop = [](HDESK) -> BOOL {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return FALSE;
             };
         }},
        {"SetWindowsHookExW",
         [] {
             Api().SetWindowsHookExW = [](int, HOOKPROC, HINSTANCE, DWORD) -> HHOOK {
                 ::SetLastError(ERROR_ACCESS_DENIED);
                 return nullptr;
             };
         }},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.call);
        ApiPatch patch;
        UseTheDesk();
        log_.entries.clear();
        refusal.patch();
        settings_.IgnoreInjectedInput = true;
        ASSERT_FALSE(Start());
        EXPECT_EQ(guard_->FilteredInput(), nullptr);
        const Entry* warning = log_.Find(kEventWatchWeakened);
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->type, kEntryWarning);
        EXPECT_NE(warning->text.find(std::string(refusal.call) + " returned error 5"),
                  std::string::npos)
            << warning->text;
        EXPECT_EQ(TwoIdlePeriods(), 2);
        Activity();
        Checks(2);
        Activity();  // input the system reports counts again
        EXPECT_FALSE(WarningShown());
        guard_.reset();
    }
}

TEST_F(GuardTest, APolicyChangeSetsAndRemovesTheInputHooksWhileRunning) {
    ASSERT_FALSE(Start());
    EXPECT_EQ(guard_->FilteredInput(), nullptr);
    settings_.IgnoreInjectedInput = true;
    guard_->SettingsChanged({settings_, sources_, {}});
    ASSERT_NE(guard_->FilteredInput(), nullptr);
    settings_.IgnoreInjectedInput = false;
    guard_->SettingsChanged({settings_, sources_, {}});
    EXPECT_EQ(guard_->FilteredInput(), nullptr);
    // The system's input counts again.
    EXPECT_EQ(TwoIdlePeriods(), 2);
}

TEST_F(GuardTest, FarFromTheWarningItChecksOnceAMinuteAndStillWarnsAndActsOnTime) {
    settings_.TimeoutSeconds = 600;
    settings_.WarningSeconds = 30;
    ASSERT_FALSE(Start());
    Activity();
    const std::uint64_t start = clock_.now;
    const std::uint32_t checksBefore = guard_->State().Checks;
    while (clock_.now < start + 60'000) ArmedCheck();
    EXPECT_LE(guard_->State().Checks - checksBefore, 2u);
    EXPECT_EQ(guard_->NextCheckMs(), 60'000u);

    // The check that once a second would have shown the warning shows it, and the
    // action comes at the check it always came at.
    while (!WarningShown() && clock_.now < start + 700'000) ArmedCheck();
    EXPECT_EQ(clock_.now - start, 571'000u);
    EXPECT_EQ(guard_->NextCheckMs(), 1000u);
    while (desk.locks == 0 && clock_.now < start + 700'000) ArmedCheck();
    EXPECT_EQ(clock_.now - start, 601'000u);
    EXPECT_LT(guard_->State().Checks - checksBefore, 60u);
}

TEST_F(GuardTest, WakingFromSleepOrUnlockingTheSessionChecksAtOnce) {
    settings_.TimeoutSeconds = 600;
    settings_.WarningSeconds = 30;
    ASSERT_FALSE(Start());
    Activity();
    ASSERT_EQ(guard_->NextCheckMs(), 60'000u);
    // Eight hours asleep: the check on waking finds the limit passed and the next one acts.
    clock_.now += 8ull * 60 * 60 * 1000;
    std::uint32_t checks = guard_->State().Checks;
    ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    guard_->ServeEvents();
    EXPECT_EQ(guard_->State().Checks, checks + 1);
    ArmedCheck();
    EXPECT_EQ(desk.locks, 1);

    checks = guard_->State().Checks;
    ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);  // no reason to look
    guard_->ServeEvents();
    EXPECT_EQ(guard_->State().Checks, checks + 1);
    // Unlocked without a key or a button (a face) by someone who left again: the new
    // idle period locks once more, at its limit.
    const std::uint64_t unlockedAt = clock_.now;
    while (desk.locks < 2 && clock_.now < unlockedAt + 700'000) ArmedCheck();
    EXPECT_EQ(desk.locks, 2);
    EXPECT_NEAR(static_cast<double>(clock_.now - unlockedAt), 600'000.0, 2'000.0);
}

// Wine's token holds Users (S-1-5-32-545) and not Guests (S-1-5-32-546).
TEST_F(GuardTest, AMemberOfAnExemptGroupIsNeverWarnedNorActedOnUntilPolicyEndsIt) {
    settings_.ExemptGroups = {"S-1-5-32-546", "S-1-5-32-545"};
    sources_.ExemptGroups = SettingSource::kComputerPolicy;
    ASSERT_FALSE(Start());
    const Entry* settings = log_.Find(kEventSettings);
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->text.find(
                  "\r\nExemptGroups=[\"S-1-5-32-546\", \"S-1-5-32-545\"] (computer policy)\r\n"),
              std::string::npos);
    EXPECT_NE(settings->text.find("\r\n\r\nThis session is exempt: its user is a member of "
                                  "\"S-1-5-32-545\" (ExemptGroups)."),
              std::string::npos);
    Activity();
    for (int i = 0; i < 20; ++i) {
        Check();
        EXPECT_FALSE(WarningShown());
    }
    EXPECT_EQ(desk.locks, 0);
    EXPECT_TRUE(guard_->Exempt());

    // The policy value goes: the idle time counted on all along, so the check that the
    // change runs acts at once.
    settings_.ExemptGroups.clear();
    sources_.ExemptGroups = SettingSource::kDefault;
    guard_->SettingsChanged({settings_, sources_, {}});
    EXPECT_FALSE(guard_->Exempt());
    EXPECT_EQ(desk.locks, 1);
    ASSERT_GE(log_.entries.size(), 2U);
    EXPECT_EQ(log_.entries[log_.entries.size() - 2].id, kEventSettings);
    EXPECT_EQ(log_.entries.back().id, kEventLocked);
}

TEST_F(GuardTest, AGroupTheTokenDoesNotHoldExemptsNobodyAndAnUnknownOneIsReported) {
    settings_.ExemptGroups = {"BUILTIN\\Guests", "LAB\\NoSuchGroup"};
    ASSERT_FALSE(Start());
    EXPECT_FALSE(guard_->Exempt());
    EXPECT_EQ(log_.Find(kEventSettings)->text.find("exempt:"), std::string::npos);
    const Entry* unknown = log_.Find(kEventExemptGroupUnchecked);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->type, kEntryWarning);
    EXPECT_EQ(unknown->text.substr(0, unknown->text.find("\r\nThis entry")),
              "A group of ExemptGroups cannot be checked; their members are not exempt for "
              "them:\r\n\"LAB\\\\NoSuchGroup\" names no account that Windows knows");
    EXPECT_EQ(TwoIdlePeriods(), 2);
    // One entry per list: a settings entry for another change does not repeat it.
    settings_.TimeoutSeconds += 1;
    guard_->SettingsChanged({settings_, sources_, {}});
    EXPECT_EQ(log_.Count(kEventExemptGroupUnchecked), 1);
}

// A lookup that needs a domain out of reach: its answer comes when the test releases it.
class SlowMembership final : public GroupMembership {
public:
    GroupCheck Check(const std::string& group) override {
        if (group != "LAB\\Far") return {GroupCheck::Answer::kNotMember, {}};
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return answer_.has_value(); });
        return *answer_;
    }
    void Release(GroupCheck answer) {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::optional<GroupCheck> answer_;
};

TEST_F(GuardTest, ALookupThatDoesNotAnswerHoldsUpNoCheckAndTheSessionIsGuardedMeanwhile) {
    SlowMembership slow;
    membership_ = &slow;
    settings_.ExemptGroups = {"S-1-5-32-546", "LAB\\Far"};
    const auto began = std::chrono::steady_clock::now();
    ASSERT_FALSE(Start());
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_GE(waited, std::chrono::milliseconds(GroupLookups::kWaitMs));
    EXPECT_LT(waited, std::chrono::milliseconds(GroupLookups::kWaitMs + 3000));
    EXPECT_FALSE(guard_->Exempt());
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1000, 1001, kEventExemptGroupsPending}));
    EXPECT_NE(log_.entries.back().text.find("for 1 group of ExemptGroups"), std::string::npos);
    EXPECT_NE(log_.entries.back().text.find("\r\n\"LAB\\\\Far\"\r\n"), std::string::npos);
    // The checks go on, and act, while the lookup hangs.
    Activity();
    Checks(5);
    EXPECT_EQ(desk.locks, 1);

    // The answer comes: the next check after it exempts the session, and says so.
    slow.Release({GroupCheck::Answer::kMember, {}});
    for (int i = 0; i < 50 && !guard_->Exempt(); ++i) {
        ::Sleep(50);
        Check();
    }
    EXPECT_TRUE(guard_->Exempt());
    EXPECT_EQ(log_.Count(kEventExemptGroupsPending), 1);
    const Entry* settings = nullptr;
    for (const Entry& entry : log_.entries) {
        if (entry.id == kEventSettings) settings = &entry;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->text.find("This session is exempt: its user is a member of "
                                  "\"LAB\\\\Far\""),
              std::string::npos)
        << settings->text;
    EXPECT_EQ(log_.Find(kEventExemptGroupUnchecked), nullptr);
}

TEST_F(GuardTest, AListedProgramOfTheSessionHoldsTheIdleTimeUntilItEnds) {
    const std::string name = "dzw-bake-" + std::to_string(::GetCurrentProcessId()) + ".exe";
    testing::ChildProgram child(ToWide(name));
    ASSERT_TRUE(child.Running());
    settings_.HoldOffPrograms = {"other.exe", name};
    ASSERT_FALSE(Start());
    Activity();
    Checks(30);
    EXPECT_EQ(desk.locks, 0);
    EXPECT_FALSE(WarningShown());
    const Entry* began = log_.Find(kEventHoldOffBegan);
    ASSERT_NE(began, nullptr);
    EXPECT_NE(began->text.find("\"" + name + "\""), std::string::npos);

    // It ends: the count goes on from where it stood (1 s, when the warning was due).
    child.End();
    Checks(2);
    EXPECT_NE(log_.Find(kEventHoldOffEnded), nullptr);
    EXPECT_TRUE(WarningShown());
    Checks(3);
    EXPECT_EQ(desk.locks, 1);
}

struct DisconnectSeen {
    int calls = 0;
    std::size_t entriesBefore = 0;
};
DisconnectSeen disconnectSeen;
RecordingLog* disconnectLog = nullptr;

TEST_F(GuardTest, TheDisconnectActionWritesItsEntryAndThenDisconnects) {
    settings_.TimeoutAction = "disconnect";
    disconnectSeen = {};
    disconnectLog = &log_;
    Api().WTSDisconnectSession = [](HANDLE, DWORD, BOOL) -> BOOL {
        disconnectSeen = {disconnectSeen.calls + 1, disconnectLog->entries.size()};
        return TRUE;
    };
    ASSERT_FALSE(Start());
    Activity();
    Checks(5);
    EXPECT_EQ(disconnectSeen.calls, 1);
    ASSERT_GE(disconnectSeen.entriesBefore, 1U);
    const Entry& entry = log_.entries[disconnectSeen.entriesBefore - 1];
    EXPECT_EQ(entry.id, kEventDisconnected);
    EXPECT_EQ(entry.text,
              "The computer was declared idle at 1/2/2026 3:04:05 AM, after 3. The "
              "session will now be DISCONNECTED.");
    // The guard goes on in the disconnected session: the user's return starts a new period.
    Activity();
    Checks(5);
    EXPECT_EQ(disconnectSeen.calls, 2);
    EXPECT_EQ(desk.locks + desk.exits, 0);
}

// A hook procedure that Windows calls but that tells the guard nothing, as if its hook
// had been removed.
LRESULT CALLBACK DeafHook(int code, WPARAM wParam, LPARAM lParam) {
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
int hooksSet = 0;

// With IgnoreInjectedInput the hooks may die without a word: a last-input time that moves
// while they see nothing counts as activity, the hooks are set again, and one warning
// says so, however often it happens.
TEST_F(GuardTest, ALastInputTimeThatMovesWhileTheHooksSeeNothingIsActivity) {
    settings_.IgnoreInjectedInput = true;
    settings_.TimeoutSeconds = 10;
    settings_.WarningSeconds = 5;
    hooksSet = 0;
    Api().SetWindowsHookExW = [](int id, HOOKPROC, HINSTANCE instance, DWORD thread) -> HHOOK {
        ++hooksSet;
        return ::SetWindowsHookExW(id, &DeafHook, instance, thread);
    };
    ASSERT_FALSE(Start());
    ASSERT_NE(guard_->FilteredInput(), nullptr);
    EXPECT_EQ(hooksSet, 2);
    Checks(3);
    const float idleBefore = guard_->State().IdleSeconds;
    ASSERT_GT(idleBefore, 1.0f);
    for (int time = 0; time < 3; ++time) {
        desk.lastInput = static_cast<DWORD>(clock_.now - 2000);  // old enough to judge
        Check();
        EXPECT_EQ(guard_->State().IdleSeconds, 0.0f) << time;
        EXPECT_EQ(hooksSet, 2 * (time + 2));
        ASSERT_NE(guard_->FilteredInput(), nullptr);
        Checks(2);
    }
    const std::vector<std::int32_t> ids = log_.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kEventHooksLost), 1);
    EXPECT_EQ(log_.Find(kEventHooksLost)->type, kEntryWarning);
    // Without input the count runs to the action as ever.
    Checks(12);
    EXPECT_EQ(desk.locks, 1);
}

// Turning IgnoreInjectedInput on or off while the warning shows and nobody is there reads
// the input from elsewhere; that is no input: the warning stays and the action is on time.
TEST_F(GuardTest, SwitchingTheInputFilterDuringTheWarningIsNoInput) {
    settings_.TimeoutSeconds = 6;
    settings_.WarningSeconds = 4;
    ASSERT_FALSE(Start());
    Activity();
    Checks(3);
    ASSERT_TRUE(WarningShown());
    settings_.IgnoreInjectedInput = true;
    guard_->SettingsChanged({settings_, sources_, {}});
    ASSERT_NE(guard_->FilteredInput(), nullptr);
    EXPECT_TRUE(WarningShown());
    Check();
    settings_.IgnoreInjectedInput = false;
    guard_->SettingsChanged({settings_, sources_, {}});
    EXPECT_TRUE(WarningShown());
    // The seventh check after the input acts, as without the switching.
    Checks(2);
    EXPECT_EQ(desk.locks, 0);
    Check();
    EXPECT_EQ(desk.locks, 1);
}

// A change brings its settings entry and the warnings start-up would write; changes that
// follow within the minute are held and written once, the last state winning.
TEST_F(GuardTest, SettingsEntriesComeAtMostOnceAMinuteWithTheirWarnings) {
    ASSERT_FALSE(Start());
    log_.entries.clear();
    const std::vector<EntryNote> warnings = {{kEventSettingsWarning, "The action \"Lock\" ..."}};
    settings_.TimeoutAction = "Lock";
    guard_->SettingsChanged({settings_, sources_, warnings});
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1001, 1002}));
    EXPECT_EQ(log_.entries[1].type, kEntryWarning);
    for (int i = 0; i < 30; ++i) {
        settings_.TimeoutSeconds = 100 + i;
        guard_->SettingsChanged({settings_, sources_, {}});
        clock_.now += 1000;
    }
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{1001, 1002}));
    clock_.now += 30'000;
    guard_->ServeEvents();  // the held entry's moment
    ASSERT_EQ(log_.Ids(), (std::vector<std::int32_t>{1001, 1002, 1001}));
    EXPECT_NE(log_.entries[2].text.find("after 30 changes within a minute"), std::string::npos)
        << log_.entries[2].text;
    EXPECT_NE(log_.entries[2].text.find("TimeoutSeconds=129 ("), std::string::npos);
    // A check that comes first writes what is due.
    settings_.TimeoutSeconds = 300;
    guard_->SettingsChanged({settings_, sources_, {}});
    clock_.now += 60'000;
    Check();
    EXPECT_EQ(log_.Ids().back(), 1001);
    EXPECT_EQ(log_.entries.size(), 4u);
}

// After a lock that worked nothing shows or flashes behind the lock screen, and the
// checks wait their longest; the user's return starts a new period.
TEST_F(GuardTest, AfterALockTheWarningGoesAndTheChecksWait) {
    ASSERT_FALSE(Start());
    Activity();
    Checks(4);
    ASSERT_EQ(desk.locks, 1);
    EXPECT_FALSE(WarningShown());
    EXPECT_EQ(guard_->NextCheckMs(), 60'000u);
    ArmedCheck();
    EXPECT_FALSE(WarningShown());
    Activity();
    EXPECT_EQ(guard_->NextCheckMs(), 1000u);
    Checks(4);
    EXPECT_EQ(desk.locks, 2);
}

// A check timer that cannot be set leaves the check to the loop's own wait, at the moment
// it was due, and one warning says so.
TEST_F(GuardTest, ACheckTimerThatCannotBeSetLeavesTheCheckToTheLoopsOwnWait) {
    settings_.TimeoutSeconds = 600;
    Api().SetWaitableTimerEx = [](HANDLE, const LARGE_INTEGER*, LONG, PTIMERAPCROUTINE, LPVOID,
                                  PREASON_CONTEXT, ULONG) -> BOOL {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    };
    ASSERT_FALSE(Start());
    Activity();
    EXPECT_EQ(guard_->NextCheckMs(), 60'000u);
    const std::uint32_t checks = guard_->State().Checks;
    clock_.now += 59'999;
    guard_->ServeEvents();
    EXPECT_EQ(guard_->State().Checks, checks) << "before its moment";
    clock_.now += 1;
    guard_->ServeEvents();
    EXPECT_EQ(guard_->State().Checks, checks + 1);
    const std::vector<std::int32_t> ids = log_.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kEventTimerFailed), 1);
    EXPECT_NE(log_.Find(kEventTimerFailed)->text.find("SetWaitableTimerEx returned error 8"),
              std::string::npos);
}

// The wheel's raw input wakes the program at every mouse movement: it is registered only
// while the last-input time, which covers the wheel, cannot be read, and while the warning
// shows (when nobody is working, and the tick cannot tell a turn from the show's own).
TEST_F(GuardTest, RawMouseInputOnlyWhileTheLastInputTimeCannotBeReadOrTheWarningShows) {
    settings_.TimeoutSeconds = 8;
    settings_.WarningSeconds = 3;
    static bool tickReadable = true;
    tickReadable = true;
    Api().GetLastInputInfo = [](PLASTINPUTINFO info) -> BOOL {
        info->dwTime = desk.lastInput;
        return tickReadable;
    };
    ASSERT_FALSE(Start());
    EXPECT_FALSE(guard_->Window().WheelWatched());
    Check();
    tickReadable = false;
    Check();
    EXPECT_TRUE(guard_->Window().WheelWatched());
    tickReadable = true;
    Checks(2);
    EXPECT_FALSE(guard_->Window().WheelWatched());
    while (!WarningShown()) Check();
    EXPECT_TRUE(guard_->Window().WheelWatched());
    Activity();
    EXPECT_FALSE(guard_->Window().WheelWatched());
}

TEST_F(GuardTest, AGuardOfTheServiceSignsEveryCheckAndChecksAsOftenAsTheServiceExpects) {
    settings_.TimeoutSeconds = 600;
    settings_.WarningSeconds = 30;
    const UniqueKernelHandle life(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    GuardChannel channel;
    channel.lifeEvent = reinterpret_cast<std::uintptr_t>(life.Get());
    channel.longestWaitMs = 5000;
    channel.quiet = true;  // counted in the service's summary: no start entries
    ASSERT_FALSE(Start(nullptr, channel));
    EXPECT_TRUE(log_.entries.empty());
    for (int i = 0; i < 3; ++i) {
        i == 0 ? Activity() : ArmedCheck();
        EXPECT_EQ(::WaitForSingleObject(life.Get(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(::WaitForSingleObject(life.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        // Far from the warning a guard started by hand waits a minute.
        EXPECT_EQ(guard_->NextCheckMs(), 5000u);
    }
    EXPECT_TRUE(log_.entries.empty());
}

TEST_F(GuardTest, AGuardThatFollowsAnotherCountsFromTheSessionsLastInput) {
    settings_.TimeoutSeconds = 300;
    settings_.WarningSeconds = 60;
    const UniqueKernelHandle life(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    GuardChannel channel;
    channel.lifeEvent = reinterpret_cast<std::uintptr_t>(life.Get());
    channel.guardedSince = clock_.now - 500'000;
    const std::uint64_t lastInput = clock_.now - 200'000;
    desk.lastInput = static_cast<DWORD>(lastInput);
    ASSERT_FALSE(Start(nullptr, channel));
    EXPECT_EQ(log_.Ids(), (std::vector<std::int32_t>{kEventStarted, kEventSettings}));
    // The cursor away from the origin is where the user left it, not movement.
    Check();
    while (!WarningShown() && clock_.now < lastInput + 400'000) ArmedCheck();
    EXPECT_EQ(clock_.now - lastInput, 241'000u);
    while (desk.locks == 0 && clock_.now < lastInput + 400'000) ArmedCheck();
    EXPECT_EQ(clock_.now - lastInput, 301'000u);
}

// The window's thread held up (here: never served) does not hold up the checks: the
// action comes at its check, and the warning that never showed is one entry.
TEST_F(GuardTest, AWarningTheWindowsThreadDoesNotShowInTimeIsAnEntryAndTheActionComesOnTime) {
    settings_.TimeoutSeconds = 6;
    settings_.WarningSeconds = 4;
    ASSERT_FALSE(Start());
    Activity();
    int checks = 0;
    while (desk.locks == 0 && checks < 20) {
        clock_.now += 1000;
        guard_->Check();
        ++checks;
    }
    EXPECT_EQ(checks, 7) << "the lock did not come at its check";
    EXPECT_FALSE(WarningShown());
    const std::vector<std::int32_t> ids = log_.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kEventWarningLate), 1);
    const Entry* late = log_.Find(kEventWarningLate);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->type, kEntryWarning);
    EXPECT_NE(late->text.find("due on screen 2 seconds ago"), std::string::npos) << late->text;
    // Served again, the window shows what the checks want now: nothing, behind the lock.
    guard_->ServeWindow();
    EXPECT_FALSE(WarningShown());
    // A warning that shows in time is no entry.
    Activity();
    Checks(7);
    EXPECT_EQ(desk.locks, 2);
    const std::vector<std::int32_t> after = log_.Ids();
    EXPECT_EQ(std::count(after.begin(), after.end(), kEventWarningLate), 1);
}

// Quits the guard did not ask for: the first at once, then at most one entry a minute
// with how many came; the guard goes on.
TEST_F(GuardTest, ForeignQuitsAreReportedAtOnceThenOnceAMinuteWithTheirCount) {
    ASSERT_FALSE(Start());
    log_.entries.clear();
    guard_->ForeignQuit();
    guard_->ServeEvents();
    ASSERT_EQ(log_.Ids(), (std::vector<std::int32_t>{kEventForeignQuits}));
    EXPECT_EQ(log_.entries[0].type, kEntryWarning);
    EXPECT_NE(log_.entries[0].text.find("to end 1 time (WM_QUIT posted"),
              std::string::npos)
        << log_.entries[0].text;
    for (int second = 1; second < 60; ++second) {
        clock_.now += 1000;
        for (int i = 0; i < 50; ++i) guard_->ForeignQuit();
        guard_->ServeEvents();
    }
    EXPECT_EQ(log_.entries.size(), 1u) << "more than one entry within the minute";
    clock_.now += 1000;
    guard_->ServeEvents();  // the held quits' moment
    ASSERT_EQ(log_.entries.size(), 2u);
    EXPECT_NE(log_.entries[1].text.find("to end 2950 times within the last 59 seconds"),
              std::string::npos)
        << log_.entries[1].text;
    EXPECT_EQ(TwoIdlePeriods(), 2);
}

// A log that the checks' thread and the test's threads may write at once.
class LockedLog final : public EventLog {
public:
    bool WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                            std::int32_t eventId) override {
        const std::lock_guard lock(mutex_);
        entries_.push_back({eventId, entryType, text});
        return true;
    }
    std::vector<Entry> Entries() {
        const std::lock_guard lock(mutex_);
        return entries_;
    }
    bool Has(std::int32_t id) {
        const std::lock_guard lock(mutex_);
        return std::any_of(entries_.begin(), entries_.end(),
                           [id](const Entry& entry) { return entry.id == id; });
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

std::atomic<int> threadedLocks = 0;
std::atomic<ULONGLONG> firstLockAt = 0;

// The checks on their own thread, with the real clock, while other threads of the desktop
// send messages to every window of the guard without pause and post WM_QUIT to its window
// and to its thread every 20 ms: nothing ends the guard, the action comes on time, and
// the quits are reported at once.
TEST_F(GuardTest, ItsOwnThreadChecksAndActsOnTimeThroughFloodsAndQuitsOfOtherThreads) {
    threadedLocks = 0;
    firstLockAt = 0;
    Api().LockWorkStation = []() -> BOOL {
        ULONGLONG none = 0;
        firstLockAt.compare_exchange_strong(none, ::GetTickCount64());
        ++threadedLocks;
        return TRUE;
    };
    SystemClock clock;
    LockedLog log;
    Guard guard(settings_, sources_,
                GuardServices{clock, log, session_, nullptr, nullptr, nullptr, language_});
    ASSERT_FALSE(guard.Start(::GetModuleHandleW(nullptr), {}));
    std::vector<HWND> windows = {guard.Window().Handle()};
    for (std::size_t i = 0; i < guard.Window().Warnings().Count(); ++i) {
        windows.push_back(guard.Window().Warnings().Panel(i).Handle());
    }
    const DWORD windowThread = ::GetCurrentThreadId();
    const ULONGLONG startedAt = ::GetTickCount64();
    ASSERT_FALSE(guard.StartChecking());

    std::atomic<bool> stop = false;
    std::atomic<long long> sent = 0;
    std::vector<std::thread> others;
    for (int i = 0; i < 4; ++i) {
        others.emplace_back([&] {
            while (!stop) {
                for (HWND window : windows) {
                    DWORD_PTR result = 0;
                    if (::SendMessageTimeoutW(window, WM_USER + 7, 0, 0, SMTO_NORMAL, 200,
                                              &result)) {
                        ++sent;
                    }
                }
            }
        });
    }
    others.emplace_back([&] {
        while (!stop) {
            ::PostMessageW(windows[0], WM_QUIT, 0, 0);
            ::PostThreadMessageW(windowThread, WM_QUIT, 0, 0);
            ::Sleep(20);
        }
    });
    const UniqueKernelHandle end(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    others.emplace_back([&] {
        const ULONGLONG deadline = ::GetTickCount64() + 15'000;
        while ((threadedLocks == 0 || !log.Has(kEventForeignQuits)) &&
               ::GetTickCount64() < deadline) {
            ::Sleep(50);
        }
        ::Sleep(500);  // the flood goes on a while after the lock
        stop = true;
        ::SetEvent(end.Get());
    });
    guard.RunWindow(end.Get());
    for (std::thread& other : others) other.join();

    ASSERT_GT(threadedLocks.load(), 0) << "no lock within 15 s";
    // The first check a second after the start begins the idle period; then the limit,
    // the check that acts and Wine's lag: the flood adds nothing.
    const ULONGLONG lockedAfter = firstLockAt - startedAt;
    EXPECT_GE(lockedAfter, 3'500u);
    EXPECT_LE(lockedAfter, 6'500u);
    EXPECT_GT(sent.load(), 100) << "the flood was too thin to tell";
    const std::vector<Entry> entries = log.Entries();
    const auto quits = std::find_if(entries.begin(), entries.end(),
                                    [](const Entry& entry) { return entry.id == kEventForeignQuits; });
    ASSERT_NE(quits, entries.end());
    EXPECT_EQ(quits->type, kEntryWarning);
    EXPECT_NE(quits->text.find("Another program told the guard to end"), std::string::npos);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const Entry& entry) { return entry.id == kEventForeignQuits; }),
              1)
        << "more than one entry within the first minute";
    // The quits still queued would end the next test's loop.
    MSG left{};
    while (::PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

TEST_F(GuardTest, AChecksThreadThatCannotStartIsAFailedStartWithItsEntry) {
    Api().CreateThread = [](LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                            LPDWORD) -> HANDLE {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    };
    ASSERT_FALSE(Start());
    const std::optional<CallFailure> failure = guard_->StartChecking();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->call, "CreateThread");
    ASSERT_FALSE(log_.entries.empty());
    EXPECT_EQ(log_.entries.back().id, kEventStartupFailed);
    EXPECT_NE(log_.entries.back().text.find("CreateThread returned error 8"), std::string::npos);
}

// A wait of the checks that fails: one entry, and a check every second that still acts.
TEST_F(GuardTest, ChecksWhoseWaitFailsCheckEverySecondAndStillAct) {
    threadedLocks = 0;
    firstLockAt = 0;
    Api().LockWorkStation = []() -> BOOL {
        ULONGLONG none = 0;
        firstLockAt.compare_exchange_strong(none, ::GetTickCount64());
        ++threadedLocks;
        return TRUE;
    };
    Api().WaitForMultipleObjects = [](DWORD, const HANDLE*, BOOL, DWORD) -> DWORD {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    };
    SystemClock clock;
    LockedLog log;
    Guard guard(settings_, sources_,
                GuardServices{clock, log, session_, nullptr, nullptr, nullptr, language_});
    ASSERT_FALSE(guard.Start(::GetModuleHandleW(nullptr), {}));
    const ULONGLONG startedAt = ::GetTickCount64();
    ASSERT_FALSE(guard.StartChecking());
    const UniqueKernelHandle end(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread watcher([&] {
        const ULONGLONG deadline = ::GetTickCount64() + 12'000;
        while (threadedLocks == 0 && ::GetTickCount64() < deadline) ::Sleep(50);
        ::SetEvent(end.Get());
    });
    guard.RunWindow(end.Get());
    watcher.join();
    ASSERT_GT(threadedLocks.load(), 0) << "no lock within 12 s";
    EXPECT_LE(firstLockAt - startedAt, 7'000u);
    const std::vector<Entry> entries = log.Entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const Entry& entry) { return entry.id == kEventCheckWaitFailed; }),
              1);
    const auto failed = std::find_if(entries.begin(), entries.end(), [](const Entry& entry) {
        return entry.id == kEventCheckWaitFailed;
    });
    ASSERT_NE(failed, entries.end());
    EXPECT_NE(failed->text.find("WaitForMultipleObjects returned error 6"), std::string::npos)
        << failed->text;
}

TEST_F(GuardTest, AGuardOfTheServiceReportsEveryCheckIntoItsSection) {
    settings_.TimeoutSeconds = 600;
    settings_.WarningSeconds = 30;
    const UniqueKernelHandle life(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const UniqueKernelHandle section(::CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ReportBlock), nullptr));
    ASSERT_TRUE(section);
    void* view = ::MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, sizeof(ReportBlock));
    ASSERT_NE(view, nullptr);
    GuardChannel channel;
    channel.lifeEvent = reinterpret_cast<std::uintptr_t>(life.Get());
    channel.longestWaitMs = 5000;
    channel.report = reinterpret_cast<std::uintptr_t>(section.Get());
    ASSERT_FALSE(Start(nullptr, channel));
    const auto* block = static_cast<const std::uint64_t*>(view);
    Activity();
    const std::uint64_t periodStart = clock_.now;
    for (std::uint32_t check = 2; check < 5; ++check) {
        ArmedCheck();
        const std::optional<GuardReport> report = ReadReport(block);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->checks, check);
        EXPECT_EQ(report->nextCheckAt, clock_.now + 5000) << "the check it announces";
        EXPECT_EQ(report->limitAt, periodStart + 600'000);
        EXPECT_EQ(report->warningAt, periodStart + 570'000);
        EXPECT_EQ(report->warningMs, 30'000u);
        EXPECT_EQ(report->facts.periodInput, periodStart);
        EXPECT_FALSE(report->actionTaken);
    }
    ::UnmapViewOfFile(view);
}

TEST_F(GuardTest, AGuardThatFollowsOneWhoseWarningRanOutActsBeforeItsStartEntries) {
    settings_.TimeoutSeconds = 300;
    settings_.WarningSeconds = 60;
    const UniqueKernelHandle life(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    GuardChannel channel;
    channel.lifeEvent = reinterpret_cast<std::uintptr_t>(life.Get());
    channel.guardedSince = clock_.now - 900'000;
    const std::uint64_t lastInput = clock_.now - 400'000;
    desk.lastInput = static_cast<DWORD>(lastInput);
    channel.carried = IdleFacts{.periodInput = lastInput, .heldMs = 0, .warnedMs = 60'000};
    ASSERT_FALSE(Start(nullptr, channel));
    EXPECT_EQ(desk.locks, 1);
    ASSERT_GE(log_.Ids().size(), 3u);
    EXPECT_EQ(log_.Ids()[0], kEventLocked);
    // Without the warning's time from the guard before, the warning comes first.
    desk.locks = 0;
    channel.carried.reset();
    ASSERT_FALSE(Start(nullptr, channel));
    EXPECT_EQ(desk.locks, 0);
    EXPECT_TRUE(WarningShown());
}

}  // namespace
}  // namespace dozewarden::win32
