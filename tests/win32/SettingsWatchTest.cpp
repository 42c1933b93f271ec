#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ApiPatch.h"
#include "ScratchKey.h"
#include "common/Api.h"
#include "common/WideText.h"
#include "common/RegistryReader.h"
#include "common/SettingsWatch.h"
#include "settings/StoredSettings.h"
#include "startup/MessageLoop.h"

namespace dozewarden::win32 {
namespace {

const std::string kRoot = testing::ScratchRoot() + "\\Watch";

// Ends the message loop after a while, so that a watch that never reports fails
// instead of hanging.
class Deadline final : public LoopWaiter {
public:
    explicit Deadline(DWORD ms) : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
                                  until_(::GetTickCount64() + ms) {}
    ~Deadline() override { ::CloseHandle(event_); }
    HANDLE Handle() const override { return event_; }
    void OnSignalled() override {}
    std::optional<DWORD> TimeoutMs() const override {
        const ULONGLONG now = ::GetTickCount64();
        return now >= until_ ? 0 : static_cast<DWORD>(until_ - now);
    }
    void OnTimeout() override {
        expired = true;
        ::PostQuitMessage(0);
        until_ = ~0ULL;
    }
    bool expired = false;

private:
    HANDLE event_;
    ULONGLONG until_;
};

// The watch's waiters and the test's own, as one loop waits on them.
std::vector<LoopWaiter*> WithWatch(const SettingsWatch& watch,
                                   std::initializer_list<LoopWaiter*> others) {
    std::vector<LoopWaiter*> waiters(watch.Waiters().begin(), watch.Waiters().end());
    waiters.insert(waiters.end(), others);
    return waiters;
}

// A change of any of the three keys, one that exists and two that do not yet, is
// reported once the keys have been quiet for the settle time, and only then.
TEST(SettingsWatch, ReportsAChangeOfEachKeyOnceItSettles) {
    const testing::ScratchKey root(ToWide(kRoot));
    const testing::ScratchKey existing(ToWide(kRoot + "\\User"));
    struct Row {
        const char* what;
        std::string subkey;  // written to, created when missing
    };
    const Row rows[] = {
        {"the key that exists", kRoot + "\\User"},
        {"a key created after the watch began", kRoot + "\\Policy\\Tallowmere\\Dozewarden"},
        {"a third key, also created later", kRoot + "\\Machine\\Dozewarden"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int reports = 0;
        ULONGLONG reportedAt = 0;
        SettingsWatch watch({WatchedKey{HKEY_CURRENT_USER, kRoot + "\\User"},
                             WatchedKey{HKEY_CURRENT_USER, kRoot + "\\Policy\\Tallowmere\\Dozewarden"},
                             WatchedKey{HKEY_CURRENT_USER, kRoot + "\\Machine\\Dozewarden"}},
                            [&] {
                                ++reports;
                                reportedAt = ::GetTickCount64();
                                ::PostQuitMessage(0);
                            });
        ASSERT_EQ(watch.Start(), std::nullopt);
        // Nothing changed: nothing is reported.
        Deadline quiet(1500);
        RunMessageLoop(WithWatch(watch, {&quiet}));
        EXPECT_TRUE(quiet.expired);
        EXPECT_EQ(reports, 0);

        const ULONGLONG changedAt = ::GetTickCount64();
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(row.subkey).c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD seconds = 20;
        ::RegSetValueExW(key, L"IDLESECONDS", 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&seconds), sizeof(seconds));
        ::RegCloseKey(key);

        Deadline deadline(5000);
        RunMessageLoop(WithWatch(watch, {&deadline}));
        EXPECT_FALSE(deadline.expired) << "no report within 5 s";
        EXPECT_EQ(reports, 1);
        EXPECT_GE(reportedAt - changedAt, SettingsWatch::kSettleMs - 50);
        // The new value is there to be read.
        RegistrySettingsReader reader(HKEY_CURRENT_USER, row.subkey);
        EXPECT_EQ(reader.ReadValue("IDLESECONDS"), "&h000014");
    }
}

// The three layers read from real keys, each through its own reader: the values of
// each key are read with the same rules, and the last layer wins.
TEST(SettingsWatch, LayersReadFromTheirOwnKeys) {
    testing::ScratchKey user(ToWide(kRoot + "\\User"));
    testing::ScratchKey userPolicy(ToWide(kRoot + "\\UserPolicy"));
    testing::ScratchKey computerPolicy(ToWide(kRoot + "\\ComputerPolicy"));
    user.SetNumber(L"IDLESECONDS", 2147483647);
    user.SetText(L"BodyBackColor", L"00ff00");
    userPolicy.SetText(L"TimeOutAction", L"lock");
    computerPolicy.SetNumber(L"IDLESECONDS", 20);
    RegistrySettingsReader readers[] = {
        RegistrySettingsReader(HKEY_CURRENT_USER, kRoot + "\\User"),
        RegistrySettingsReader(HKEY_CURRENT_USER, kRoot + "\\UserPolicy"),
        RegistrySettingsReader(HKEY_CURRENT_USER, kRoot + "\\ComputerPolicy"),
    };
    Settings settings;
    SettingsSources sources;
    ApplyStoredSettings(StoredSettingsLayers{readers[0], readers[1], readers[2]}, settings,
                        sources);
    EXPECT_EQ(settings.TimeoutSeconds, 20);
    EXPECT_EQ(sources.TimeoutSeconds, SettingSource::kComputerPolicy);
    EXPECT_EQ(settings.TimeoutAction, "lock");
    EXPECT_EQ(sources.TimeoutAction, SettingSource::kUserPolicy);
    EXPECT_EQ(settings.BodyBackColor, "&H00FF00");
    EXPECT_EQ(sources.BodyBackColor, SettingSource::kRegistry);
}

// Another program that writes a value every 250 ms, as browsers write under
// HKEY_CURRENT_USER\Software many times a second.
class BusyWriter final : public LoopWaiter {
public:
    explicit BusyWriter(std::string subkey)
        : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), subkey_(std::move(subkey)) {}
    ~BusyWriter() override { ::CloseHandle(event_); }
    HANDLE Handle() const override { return event_; }
    void OnSignalled() override {}
    std::optional<DWORD> TimeoutMs() const override {
        const ULONGLONG now = ::GetTickCount64();
        return now >= next_ ? 0 : static_cast<DWORD>(next_ - now);
    }
    void OnTimeout() override {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(subkey_).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const DWORD value = ++writes;
            ::RegSetValueExW(key, L"Churn", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof(value));
            ::RegCloseKey(key);
        }
        next_ = ::GetTickCount64() + 250;
    }
    DWORD writes = 0;

private:
    HANDLE event_;
    std::string subkey_;
    ULONGLONG next_ = 0;
};

// Writes that never stop, under the parent of a missing key or in the watched key itself:
// the parent's churn wakes nothing, and a change of the watched key is reported within
// the ceiling, however busy the key stays.
TEST(SettingsWatch, ABusyRegistryNeitherWakesNorHoldsItBack) {
    const testing::ScratchKey root(ToWide(kRoot));
    const testing::ScratchKey existing(ToWide(kRoot + "\\Machine"));
    struct Row {
        const char* what;
        std::string busyKey;
        bool reported;
    };
    const Row rows[] = {
        {"churn below the parent of a missing key", kRoot + "\\Other\\Program", false},
        {"churn in a watched key", kRoot + "\\Machine", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int reports = 0;
        SettingsWatch watch({WatchedKey{HKEY_CURRENT_USER, kRoot + "\\User\\Missing"},
                             WatchedKey{HKEY_CURRENT_USER, kRoot + "\\Policy\\Missing"},
                             WatchedKey{HKEY_CURRENT_USER, kRoot + "\\Machine"}},
                            [&] {
                                ++reports;
                                ::PostQuitMessage(0);
                            });
        // The writer's first key may be new; it is made before the watch begins.
        BusyWriter writer(row.busyKey);
        writer.OnTimeout();
        ASSERT_EQ(watch.Start(), std::nullopt);
        const ULONGLONG started = ::GetTickCount64();
        Deadline deadline(row.reported ? 8000 : 3000);
        RunMessageLoop(WithWatch(watch, {&writer, &deadline}));
        EXPECT_EQ(reports, row.reported ? 1 : 0);
        if (row.reported) {
            EXPECT_LE(::GetTickCount64() - started, kSettleCeilingMs + 1000);
            EXPECT_GE(writer.writes, 10u);  // the writes went on all the while
        }
    }
}

// Writes a REG_DWORD, creating the key when it is missing.
void WriteNumber(const std::string& subkey, const wchar_t* name, DWORD number) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(subkey).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                     sizeof(number));
    ::RegCloseKey(key);
}

DWORD ReadNumber(const std::string& subkey, const wchar_t* name) {
    DWORD number = 0;
    DWORD size = sizeof(number);
    ::RegGetValueW(HKEY_CURRENT_USER, ToWide(subkey).c_str(), name, RRF_RT_REG_DWORD, nullptr,
                   &number, &size);
    return number;
}

// Runs around the next RegNotifyChangeKeyValue of the watch, once: false before the call,
// true after. Set once the watch has started, so the call is the first re-arm.
std::function<void(bool after)> aroundArm;

struct RearmRow {
    int changed;  // the key whose change sets off the re-arm
    int written;  // the key written during it
    bool after;   // after each arming call, or before it
};

void PrintTo(const RearmRow& row, std::ostream* out) {
    *out << "key " << row.changed << " changed, key " << row.written << " written "
         << (row.after ? "after" : "before") << " each arming call";
}

class SettingsWatchRearm : public ::testing::TestWithParam<RearmRow> {};

// A change that comes while the watch arms its keys again, to any key, before or after
// any of its calls, is in the report that follows, and every key is watched afterwards:
// a change of each, one at a time, is reported within the ceiling.
TEST_P(SettingsWatchRearm, AChangeDuringARearmIsReadAndEveryKeyStaysWatched) {
    const RearmRow row = GetParam();
    const testing::ScratchKey root(ToWide(kRoot));
    const std::string keys[] = {kRoot + "\\User", kRoot + "\\UserPolicy",
                                kRoot + "\\ComputerPolicy"};
    for (const std::string& key : keys) WriteNumber(key, L"Step", 0);
    const testing::ApiPatch patch;
    Api().RegNotifyChangeKeyValue = [](HKEY opened, BOOL subtree, DWORD filter, HANDLE event,
                                       BOOL async) -> LSTATUS {
        const std::function<void(bool)> around = std::exchange(aroundArm, nullptr);
        if (around) around(false);
        const LSTATUS status = ::RegNotifyChangeKeyValue(opened, subtree, filter, event, async);
        if (around) around(true);
        return status;
    };
    DWORD seen[3] = {};
    int reports = 0;
    SettingsWatch watch({WatchedKey{HKEY_CURRENT_USER, keys[0]},
                         WatchedKey{HKEY_CURRENT_USER, keys[1]},
                         WatchedKey{HKEY_CURRENT_USER, keys[2]}},
                        [&] {
                            ++reports;
                            for (int i = 0; i < 3; ++i) seen[i] = ReadNumber(keys[i], L"Step");
                            ::PostQuitMessage(0);
                        });
    DWORD step = 0;
    aroundArm = nullptr;  // a row that failed early may have left its own
    ASSERT_EQ(watch.Start(), std::nullopt);
    aroundArm = [&](bool after) {
        if (after == row.after) WriteNumber(keys[row.written], L"Step", ++step);
    };

    WriteNumber(keys[row.changed], L"Changed", 1);
    {
        Deadline deadline(static_cast<DWORD>(kSettleCeilingMs) + 1500);
        RunMessageLoop(WithWatch(watch, {&deadline}));
        ASSERT_FALSE(deadline.expired) << "no report of the first change";
    }
    ASSERT_GT(step, 0u) << "nothing was written during the re-arm";
    EXPECT_EQ(seen[row.written], step) << "the report missed the change during the re-arm";

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("then key " + std::to_string(i) + " alone");
        const int before = reports;
        const ULONGLONG changedAt = ::GetTickCount64();
        WriteNumber(keys[i], L"Step", 1000 + static_cast<DWORD>(i));
        Deadline deadline(static_cast<DWORD>(kSettleCeilingMs) + 1000);
        RunMessageLoop(WithWatch(watch, {&deadline}));
        EXPECT_FALSE(deadline.expired) << "the key is no longer watched";
        EXPECT_EQ(reports, before + 1);
        EXPECT_EQ(seen[i], 1000u + static_cast<DWORD>(i));
        EXPECT_LE(::GetTickCount64() - changedAt, kSettleCeilingMs + 500);
    }
}

std::vector<RearmRow> RearmRows() {
    std::vector<RearmRow> rows;
    for (int changed = 0; changed < 3; ++changed) {
        for (int written = 0; written < 3; ++written) {
            for (const bool after : {false, true}) rows.push_back({changed, written, after});
        }
    }
    return rows;
}

std::string RearmRowName(const ::testing::TestParamInfo<RearmRow>& row) {
    const char* const names[] = {"User", "UserPolicy", "ComputerPolicy"};
    return std::string(names[row.param.changed]) + "Changed" + names[row.param.written] +
           "Written" + (row.param.after ? "AfterArming" : "BeforeArming");
}

INSTANTIATE_TEST_SUITE_P(EachKeyEachStep, SettingsWatchRearm, ::testing::ValuesIn(RearmRows()),
                         RearmRowName);

bool notifyFails = false;

// A watch that cannot be set again after a change is reported once and tried again until
// it works; then the keys are read, since a change may have been missed meanwhile.
TEST(SettingsWatch, AFailedRearmIsReportedOnceAndRetried) {
    testing::ScratchKey key(ToWide(kRoot + "\\User"));
    const testing::ApiPatch patch;
    notifyFails = false;
    Api().RegNotifyChangeKeyValue = [](HKEY opened, BOOL subtree, DWORD filter, HANDLE event,
                                       BOOL async) -> LSTATUS {
        if (notifyFails) return ERROR_NOT_ENOUGH_MEMORY;
        return ::RegNotifyChangeKeyValue(opened, subtree, filter, event, async);
    };
    std::vector<CallFailure> failures;
    int reports = 0;
    ULONGLONG failedAt = 0;
    SettingsWatch watch({WatchedKey{HKEY_CURRENT_USER, kRoot + "\\User"},
                         WatchedKey{HKEY_CURRENT_USER, kRoot + "\\User"},
                         WatchedKey{HKEY_CURRENT_USER, kRoot + "\\User"}},
                        [&] {
                            // The first read comes with the failed arm; the second once it
                            // works again.
                            if (++reports == 2) ::PostQuitMessage(0);
                        },
                        [&](const CallFailure& failure) {
                            failures.push_back(failure);
                            failedAt = ::GetTickCount64();
                        });
    ASSERT_EQ(watch.Start(), std::nullopt);
    notifyFails = true;
    key.SetNumber(L"IDLESECONDS", 30);
    // Let the failed arm be tried again once more before it works.
    class Heal final : public LoopWaiter {
    public:
        explicit Heal(const ULONGLONG& failedAt)
            : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), failedAt_(failedAt) {}
        ~Heal() override { ::CloseHandle(event_); }
        HANDLE Handle() const override { return event_; }
        void OnSignalled() override {}
        std::optional<DWORD> TimeoutMs() const override {
            if (failedAt_ == 0 || !notifyFails) return 500;
            const ULONGLONG due = failedAt_ + SettingsWatch::kRearmRetryMs + 2000;
            const ULONGLONG now = ::GetTickCount64();
            return now >= due ? 0 : static_cast<DWORD>(due - now);
        }
        void OnTimeout() override {
            if (failedAt_ != 0 &&
                ::GetTickCount64() >= failedAt_ + SettingsWatch::kRearmRetryMs + 2000) {
                notifyFails = false;
            }
        }

    private:
        HANDLE event_;
        const ULONGLONG& failedAt_;
    } heal(failedAt);
    Deadline deadline(20000);
    RunMessageLoop(WithWatch(watch, {&heal, &deadline}));
    EXPECT_FALSE(deadline.expired);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].call, "RegNotifyChangeKeyValue");
    EXPECT_EQ(failures[0].error, static_cast<std::uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(reports, 2);
}

}  // namespace
}  // namespace dozewarden::win32
