#include "startup/Guard.h"

#include "common/Api.h"
#include "session/SessionList.h"

namespace dozewarden::win32 {

Guard::Guard(const Settings& settings, const SettingsSources& sources, GuardServices services)
    : settings_(settings),
      sources_(sources),
      sessionId_(OwnSessionId()),
      services_(services),
      window_(settings, *this),
      dispatcher_(settings, window_, services.clock, services.eventLog, services.session),
      monitor_(settings, chosenInput_, services.clock, window_, dispatcher_,
               {.display = services.display ? services.display : &systemDisplay_,
                .notes = this,
                .programs = services.programs ? services.programs : &sessionPrograms_,
                .holdOffNotes = this}) {}

std::optional<CallFailure> Guard::Start(HINSTANCE instance,
                                        const std::vector<StartupNote>& warnings) {
    EventLog& eventLog = services_.eventLog;
    const WindowLoad load = window_.Load(instance);
    if (load.failure) {
        return Fail(*load.failure);
    }
    // A missing event log never stops the program: results of the writes are not needed.
    eventLog.WriteEventLogEntry(StartEntryText(settings_.TimeoutSeconds), kEntryInformation,
                                kEventStarted);
    DecideExemptionAndReport(SettingsOccasion::kStart);
    for (const StartupNote& warning : warnings) {
        eventLog.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
    if (!load.weakened.empty()) {
        eventLog.WriteEventLogEntry(FontsMissingText(load.weakened.front()), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (const auto wheel = window_.WatchWheel()) {
        eventLog.WriteEventLogEntry(WheelUnwatchedText(*wheel), kEntryWarning, kEventWatchWeakened);
    }
    if (settings_.IgnoreInjectedInput) {
        FilterInjectedInput();
    }
    if (const auto sessions = window_.WatchSessionChanges()) {
        services_.eventLog.WriteEventLogEntry(SessionChangesUnwatchedText(*sessions),
                                              kEntryWarning, kEventWatchWeakened);
    }
    if (const auto timer = window_.StartCheckTimer()) {
        return Fail(*timer);
    }
    return std::nullopt;
}

std::optional<CallFailure> Guard::Fail(const CallFailure& failure) {
    services_.eventLog.WriteEventLogEntry(StartupFailedText(failure), kEntryError,
                                          kEventStartupFailed);
    return failure;
}

void Guard::SettingsChanged(const SettingsSources& sources) {
    sources_ = sources;
    window_.SettingsChanged();
    // The hooks are set only while injected input is to be ignored.
    if (settings_.IgnoreInjectedInput && !FilteredInput()) {
        FilterInjectedInput();
    } else if (!settings_.IgnoreInjectedInput && FilteredInput()) {
        chosenInput_.Choose(input_);
        hooks_.reset();
        deviceInput_.reset();
    }
    DecideExemptionAndReport(SettingsOccasion::kPolicyChanged);
    // A new limit, or the end of an exemption, may bring the warning closer: check at
    // once, and wait anew.
    CheckNow();
}
// Only the devices' input counts from now on. Without the hooks every input counts, as
// with the option off, and a warning says so.
void Guard::FilterInjectedInput() {
    POINT cursor{};
    if (!Api().GetCursorPos(&cursor)) {
        cursor = POINT{};
    }
    deviceInput_.emplace(static_cast<std::uint32_t>(::GetTickCount()),
                         CursorPosition{cursor.x, cursor.y});
    hooks_.emplace();
    if (const auto failure = hooks_->Install(*deviceInput_)) {
        hooks_.reset();
        deviceInput_.reset();
        services_.eventLog.WriteEventLogEntry(InjectedInputUnfilteredText(*failure), kEntryWarning,
                                              kEventWatchWeakened);
        return;
    }
    chosenInput_.Choose(*deviceInput_);
}

void Guard::OnCheckTimer() { CheckNow(); }

void Guard::OnWake() { CheckNow(); }

void Guard::CheckNow() {
    monitor_.CheckIdle();
    window_.ScheduleCheck(monitor_.State().NextCheckDelay);
    if (deviceInput_ && deviceInput_->TakeInjectedDropped()) {
        services_.eventLog.WriteEventLogEntry(InjectedInputIgnoredText(), kEntryInformation,
                                              kEventInjectedInputIgnored);
    }
}

void Guard::CountingBegan() {
    services_.eventLog.WriteEventLogEntry(CountingBeganText(services_.clock.DateTimeText()),
                                          kEntryInformation, kEventCountingBegan);
}

void Guard::DisplayHoldBegan() {
    services_.eventLog.WriteEventLogEntry(DisplayHoldText(), kEntryInformation, kEventDisplayHold);
}

void Guard::DecideExemptionAndReport(SettingsOccasion occasion) {
    // The token's groups are fixed for the logon, so only a changed list is decided anew:
    // a name may need the domain, and other settings changes need not wait for it.
    // Nothing is looked up while the list is empty.
    const bool listChanged = !exemption_ || exemptGroups_ != settings_.ExemptGroups;
    if (listChanged) {
        GroupMembership& membership =
            services_.membership ? *services_.membership : tokenMembership_;
        exemption_ = DecideExemption(settings_.ExemptGroups, membership);
        exemptGroups_ = settings_.ExemptGroups;
        monitor_.SetExempt(exemption_->Exempt(), ExemptionStatusText(*exemption_));
    }
    EventLog& eventLog = services_.eventLog;
    eventLog.WriteEventLogEntry(SettingsEntryText(settings_, sources_, sessionId_, occasion) +
                                    ExemptionLines(*exemption_),
                                kEntryInformation, kEventSettings);
    if (listChanged) {
        for (const UncheckedGroup& unchecked : exemption_->unchecked) {
            eventLog.WriteEventLogEntry(ExemptGroupUncheckedText(unchecked), kEntryWarning,
                                        kEventExemptGroupUnchecked);
        }
    }
}

void Guard::HoldOffBegan(const std::string& program, std::int64_t idleSeconds) {
    services_.eventLog.WriteEventLogEntry(
        HoldOffBeganText(program, idleSeconds, settings_.HoldOffLimitSeconds), kEntryInformation,
        kEventHoldOffBegan);
}

void Guard::HoldOffEnded(HoldOffEnd why, std::int64_t heldSeconds) {
    services_.eventLog.WriteEventLogEntry(HoldOffEndedText(why, heldSeconds), kEntryInformation,
                                          kEventHoldOffEnded);
}

void Guard::HoldOffCapped() {
    services_.eventLog.WriteEventLogEntry(HoldOffCappedText(settings_.HoldOffLimitSeconds),
                                          kEntryInformation, kEventHoldOffCapped);
}

void Guard::ProcessesUnlisted(const CallFailure& failure) {
    services_.eventLog.WriteEventLogEntry(ProcessesUnlistedText(failure), kEntryWarning,
                                          kEventProcessesUnlisted);
}

void Guard::OnWheelTurned() { input_.NoteWheelTurned(); }

}  // namespace dozewarden::win32
