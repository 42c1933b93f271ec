#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/WindowsApi.h"
#include "eventlog/EventLog.h"
#include "service/GuardChannel.h"
#include "session/Exemption.h"
#include "session/SessionControl.h"
#include "session/SessionPrograms.h"
#include "session/TokenMembership.h"
#include "settings/Settings.h"
#include "settings/SettingsLayers.h"
#include "settings/SettingsSources.h"
#include "startup/ServiceReport.h"
#include "startup/CheckBackstop.h"
#include "window/DeviceInput.h"
#include "window/DisplayRequests.h"
#include "window/HookWatch.h"
#include "window/IdleMonitor.h"
#include "window/InputHooks.h"
#include "window/SystemInput.h"
#include "window/TimeoutAction.h"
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
// monitor and the window, built and wired together once.
class Guard final : private WindowEvents, private MonitorNotes, private HoldOffNotes {
public:
    // channel: what the service gave this guard (its sign of life, whether it follows an
    // earlier guard of the session, whether it writes start entries); none when started
    // by hand.
    Guard(const Settings& settings, const SettingsSources& sources, GuardServices services,
          std::optional<GuardChannel> channel = std::nullopt);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Loads the hidden window, writes the start and settings entries, then the
    // warnings start-up found and one for each part of the watch that could not be
    // set up, and starts the checks. Returns the failure that leaves nothing to guard
    // with; its error entry is written already.
    std::optional<CallFailure> Start(HINSTANCE instance, const std::vector<StartupNote>& warnings);

    // The settings object this guard was built with has been given the values of fresh
    // (between two checks): the window applies them, the input follows IgnoreInjectedInput
    // without taking the change for input, and a settings entry with fresh's warnings says
    // what is in effect, at most once a minute. The monitor's state carries over.
    void SettingsChanged(const LayeredSettings& fresh);

    frmMain& Window() { return window_; }
    // For the message loop: the check that comes when the timer's message does not.
    LoopWaiter& Backstop() { return backstop_; }
    MonitorState State() const { return monitor_.State(); }
    bool Exempt() const { return monitor_.Exempt(); }
    // The devices' input, while IgnoreInjectedInput is on and its hooks are set.
    DeviceInput* FilteredInput() { return hooks_ ? &*deviceInput_ : nullptr; }

private:
    // The input the monitor reads: the system's, or only the devices' input.
    class ChosenInput final : public InputSource {
    public:
        explicit ChosenInput(InputSource& source) : source_(&source) {}
        void Choose(InputSource& source) { source_ = &source; }
        std::optional<std::uint32_t> LastInputTick() override { return source_->LastInputTick(); }
        std::int16_t KeyState(int virtualKey) override { return source_->KeyState(virtualKey); }
        std::optional<CursorPosition> Cursor() override { return source_->Cursor(); }
        bool TakeWheelTurned() override { return source_->TakeWheelTurned(); }

    private:
        InputSource* source_;
    };

    void OnCheckTimer() override;
    void OnWheelTurned() override;
    void OnWake() override;
    void OnSessionReturn() override;
    void OnSettingsEntryDue() override;
    void OnTimerFailed(const CallFailure& failure) override;
    // One check, and the timer set for the next one.
    void CheckNow();
    void CountingBegan() override;
    void DisplayHoldBegan() override;
    void HoldOffBegan(const std::string& program, std::int64_t idleSeconds) override;
    void HoldOffEnded(HoldOffEnd why, std::int64_t heldSeconds) override;
    void HoldOffCapped() override;
    void ProcessesUnlisted(const CallFailure& failure) override;
    // ExemptGroups, at start and at every change of the settings: the monitor is told at
    // once; the settings entries say so (ExemptionLines) and warn of the groups not checked.
    void UpdateExemption();
    void WriteExemptionWarnings();
    // Sets the hooks and reads the devices' input from now on; false (and a warning) when
    // they cannot be set, and all input counts.
    bool FilterInjectedInput();
    void StopFilteringInjectedInput();
    // IgnoreInjectedInput: the hooks are silent while the session's input moves.
    void WatchHooks();
    void WatchWheelWhileNeeded();
    void WatchWheelWhileNeeded(bool tickReadable, bool warningShown);
    void WriteSettingsEntries(int changes);
    void WriteOnce(bool& written, const std::string& text, std::int32_t eventId);
    std::optional<CallFailure> Fail(const CallFailure& failure);
    std::string SettingsEntry(SettingsOccasion occasion, int changes) const;

    const Settings& settings_;
    SettingsSources sources_;
    std::optional<GuardChannel> channel_;
    // The report to the service, after every check.
    ServiceReport report_{channel_ ? channel_->report : std::nullopt};
    std::vector<EntryNote> settingsWarnings_;
    std::uint32_t sessionId_;
    GuardServices services_;
    // The window's texts in the user's language, for the settings in effect.
    std::string displayLanguage_;
    ShownTexts texts_;
    SystemInput input_;
    std::optional<DeviceInput> deviceInput_;
    std::optional<InputHooks> hooks_;  // set only while injected input is left out
    HookWatch hookWatch_;
    ChosenInput chosenInput_{input_};
    SystemDisplayRequests systemDisplay_;
    TokenMembership tokenMembership_;
    SystemSessionPrograms sessionPrograms_{sessionId_};
    // The list the exemption was last decided for, and the decision.
    std::vector<std::string> exemptGroups_;
    std::optional<ExemptionDecision> exemption_;
    frmMain window_;
    TimeoutActionDispatcher dispatcher_;
    IdleMonitor monitor_;
    SettingsEntryPace entryPace_;
    CheckBackstop backstop_{[this] { CheckNow(); }};
    bool actionSeen_ = false;  // the current idle period has taken its action
    // Warnings written once per run.
    bool hooksLostWritten_ = false;
    bool checkTimerWritten_ = false;
    bool flashTimerWritten_ = false;
    bool entryTimerWritten_ = false;
    bool wheelWritten_ = false;
};

}  // namespace dozewarden::win32
