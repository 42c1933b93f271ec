#pragma once

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/WindowsApi.h"
#include "entries/GuardTexts.h"
#include "idle/IdleMonitor.h"
#include "idle/MonitorEntries.h"
#include "idle/TimeoutAction.h"
#include "service/GuardChannel.h"
#include "session/ExemptionWatch.h"
#include "session/SessionPrograms.h"
#include "settings/Settings.h"
#include "settings/SettingsLayers.h"
#include "startup/CheckTimer.h"
#include "startup/ForeignQuits.h"
#include "startup/MessageLoop.h"
#include "startup/SettingsEntries.h"
#include "startup/SignOfLife.h"
#include "window/DisplayRequests.h"
#include "window/GuardInput.h"
#include "window/GuardWindow.h"
#include "window/WindowHandover.h"
#include "window/frmMain.h"

namespace dozewarden::win32 {

// What the guard uses from outside and tests replace: the clock, the event log and
// the session; the display requests only tests replace.
struct GuardServices {
    Clock& clock;
    EventLog& eventLog;
    SessionControl& session;
    DisplayRequests* display = nullptr;
    // Only tests replace these: the token's groups and the session's processes.
    GroupMembership* membership = nullptr;
    SessionPrograms* programs = nullptr;
    // The user's display language ("de-DE"); by default the one Windows reports.
    std::optional<std::string> displayLanguage;
};

// A warning entry that start-up has to write after the settings entry.
using StartupNote = EntryNote;

// The running program: its settings, the input, the action dispatch, the idle
// monitor and the window, built and wired together once, with the parts that keep the
// exemption (ExemptionWatch), leave injected input out (GuardInput), pace the settings
// entries and the quits' (SettingsEntries, ForeignQuits) and give the service its sign of
// life (SignOfLife). It runs on two threads. The
// checks (the idle monitor, the action, the entries, the sign of life, the settings'
// changes) run on a thread of their own that waits only for its timer and events, so
// that no program can hold them up with messages; the window's thread draws what the
// checks want shown (WindowHandover) and passes on what Windows tells the windows as
// events that wake the checks. Neither thread ever waits for the other.
class Guard final : private WindowEvents {
public:
    // channel: what the service gave this guard (its sign of life, whether it follows an
    // earlier guard of the session, whether it writes start entries); none when started
    // by hand.
    Guard(const Settings& settings, const SettingsSources& sources, GuardServices services,
          std::optional<GuardChannel> channel = std::nullopt);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // Ends the checks' thread first.
    ~Guard() override;

    // Loads the hidden window, writes the start and settings entries, then the
    // warnings start-up found and one for each part of the watch that could not be
    // set up, and arms the first check a second from now; the checks' thread does not
    // run yet. Returns the failure that leaves nothing to guard with; its error entry is
    // written already.
    std::optional<CallFailure> Start(HINSTANCE instance, const std::vector<StartupNote>& warnings);
    // Starts the checks' thread, which also waits for extra (the settings watch, which
    // must outlive that thread). The failure that leaves the guard without checks, its
    // error entry written.
    std::optional<CallFailure> StartChecking(std::span<LoopWaiter* const> extra = {});
    // The window's thread, after StartChecking: draws and passes on the windows' news
    // until the checks' thread ends (which a running guard's never does), or until
    // alsoEnd (tests) is signalled. Every WM_QUIT is another program's: ignored, counted
    // and reported by the checks (1008).
    void RunWindow(HANDLE alsoEnd = nullptr);

    // The settings object this guard was built with has been given the values of fresh
    // (between two checks): the window applies them, the input follows IgnoreInjectedInput
    // without taking the change for input, and a settings entry with fresh's warnings says
    // what is in effect, at most once a minute. The monitor's state carries over.
    void SettingsChanged(const LayeredSettings& fresh);

    frmMain& Window() { return window_.Frame(); }
    // Without the checks' thread (tests): one check, as the timer brings it; what the
    // window's thread does when the checks wake it; and the events the window's thread
    // raised and the moments due, taken as the checks' thread takes them.
    void Check() { CheckNow(); }
    void ServeWindow();
    void ServeEvents();
    // The wait the checks' timer was last set to.
    std::uint32_t NextCheckMs() const { return checkTimer_.NextMs(); }
    // A WM_QUIT came that the guard did not ask for (the window's thread).
    void ForeignQuit();
    MonitorState State() const { return monitor_.State(); }
    bool Exempt() const { return monitor_.Exempt(); }
    // The devices' input, while IgnoreInjectedInput is on and its hooks are set.
    DeviceInput* FilteredInput() { return input_.Filtered(); }

private:
    // One object of the checks' loop, and what its signal means.
    class EventWaiter final : public LoopWaiter {
    public:
        EventWaiter(Guard& guard, const UniqueKernelHandle& handle, void (Guard::*signalled)())
            : guard_(guard), handle_(handle), signalled_(signalled) {}
        HANDLE Handle() const override { return handle_.Get(); }
        void OnSignalled() override { (guard_.*signalled_)(); }

    private:
        Guard& guard_;
        const UniqueKernelHandle& handle_;
        void (Guard::*signalled_)();
    };
    // The checks' moments that no object brings: a check whose timer could not be set,
    // a held settings entry, held quits.
    class Moments final : public LoopWaiter {
    public:
        explicit Moments(Guard& guard) : guard_(guard) {}
        HANDLE Handle() const override { return nullptr; }
        void OnSignalled() override {}
        std::optional<DWORD> TimeoutMs() const override { return guard_.NextMomentMs(); }
        void OnTimeout() override { guard_.MomentsDue(); }

    private:
        Guard& guard_;
    };

    // The window's thread.
    void OnWheelTurned() override;
    void OnWake() override;
    void OnSessionReturn() override;
    void OnTimerFailed(const CallFailure& failure) override;
    // The checks' thread.
    static DWORD WINAPI CheckThread(void* guard) noexcept;
    void RunChecks();
    void Woken();
    void SessionReturned();
    void QuitsNoted();
    std::optional<DWORD> NextMomentMs() const;
    void MomentsDue();
    void StopChecking();
    // One check, and the timer set for the next one.
    void CheckNow();
    // ExemptGroups, at start and at every change of the settings: the monitor is told of a
    // new decision at once, and the settings entries say so (ExemptionLines).
    void UpdateExemption();
    // At each check: answers that came meanwhile. A change of the exemption is a change of
    // the settings in effect, with its entry.
    void TakeLookupAnswers();
    void ApplyExemption();
    // IgnoreInjectedInput: hooks that could not be set again hand over to the system's input.
    void WatchHooks();
    void WatchWheelWhileNeeded();
    void WatchWheelWhileNeeded(bool tickReadable, bool warningShown);
    void WriteOnce(bool& written, const std::string& text, std::int32_t eventId);
    std::optional<CallFailure> Fail(const CallFailure& failure);
    std::string SettingsEntry(SettingsOccasion occasion, int changes) const;

    const Settings& settings_;
    SettingsSources sources_;
    std::optional<GuardChannel> channel_;
    SignOfLife signOfLife_{channel_};
    std::uint32_t sessionId_;
    GuardServices services_;
    // The window's texts in the user's language, for the settings in effect.
    std::string displayLanguage_;
    ShownTexts texts_;
    GuardInput input_{services_.clock, services_.eventLog};
    SystemDisplayRequests systemDisplay_;
    SystemSessionPrograms sessionPrograms_{sessionId_};
    ExemptionWatch exemption_{services_.clock, services_.eventLog, services_.membership};
    SettingsEntries settingsEntries_{
        services_.clock, services_.eventLog,
        [this](int changes) { return SettingsEntry(SettingsOccasion::kPolicyChanged, changes); }};
    ForeignQuits quits_{services_.clock, services_.eventLog};
    MonitorEntries monitorEntries_{settings_, services_.clock, services_.eventLog};
    GuardWindow window_;
    WindowHandover handover_;
    TimeoutActionDispatcher dispatcher_;
    IdleMonitor monitor_;
    // The checks' objects: their timer, the window thread's news, the end.
    CheckTimer checkTimer_{services_.clock, services_.eventLog};
    UniqueKernelHandle wakeEvent_;
    UniqueKernelHandle returnEvent_;
    UniqueKernelHandle quitEvent_;
    UniqueKernelHandle stopEvent_;
    UniqueKernelHandle checkThread_;
    EventWaiter timerWaiter_{*this, checkTimer_.Timer(), &Guard::CheckNow};
    EventWaiter wakeWaiter_{*this, wakeEvent_, &Guard::Woken};
    EventWaiter returnWaiter_{*this, returnEvent_, &Guard::SessionReturned};
    EventWaiter quitWaiter_{*this, quitEvent_, &Guard::QuitsNoted};
    Moments moments_{*this};
    std::vector<LoopWaiter*> checkWaiters_;
    std::atomic<bool> stopping_ = false;
    // Warnings written once per run.
    bool checkWaitWritten_ = false;
    bool flashTimerWritten_ = false;
};

}  // namespace dozewarden::win32
