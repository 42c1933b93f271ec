#include "startup/Guard.h"

#include <algorithm>

#include "common/Api.h"
#include "eventlog/LanguageText.h"
#include "session/SessionList.h"
#include "window/CheckSchedule.h"
#include "window/DisplayLanguage.h"

namespace dozewarden::win32 {

namespace {

class NullEventLog final : public EventLog {
public:
    bool WriteEventLogEntry(const std::string&, std::int32_t, std::int32_t) override {
        return true;
    }
};

}  // namespace

Guard::Guard(const Settings& settings, const SettingsSources& sources, GuardServices services,
             std::optional<GuardChannel> channel)
    : settings_(settings),
      sources_(sources),
      channel_(channel),
      sessionId_(OwnSessionId()),
      services_(services),
      displayLanguage_(services.displayLanguage ? *services.displayLanguage
                                                : UserDisplayLanguage()),
      texts_(LanguageFor(displayLanguage_)),
      systemDisplay_(services.session),
      window_(settings, *this, nullptr, &texts_),
      dispatcher_(settings, window_, services.clock, services.eventLog, services.session, &texts_),
      monitor_(settings, chosenInput_, services.clock, window_, dispatcher_,
               {.display = services.display ? services.display : &systemDisplay_,
                .notes = this,
                .programs = services.programs ? services.programs : &sessionPrograms_,
                .holdOffNotes = this,
                .texts = &texts_},
               channel ? channel->guardedSince : std::nullopt,
               channel ? channel->carried : std::nullopt) {
    texts_.Apply(settings_, sources_);
}

// The settings entry, which names the window's language and the exemption; the entry
// itself stays English.
std::string Guard::SettingsEntry(SettingsOccasion occasion, int changes) const {
    return SettingsEntryText(settings_, sources_, sessionId_, occasion, changes,
                             LanguageLineText(texts_.Language(), displayLanguage_)) +
           ExemptionLines(*exemption_);
}

std::optional<CallFailure> Guard::Start(HINSTANCE instance,
                                        const std::vector<StartupNote>& warnings) {
    // A guard the service counts in its summary of ends writes no entries of its own start.
    NullEventLog quietLog;
    EventLog& eventLog = channel_ && channel_->quiet ? quietLog : services_.eventLog;
    const WindowLoad load = window_.Load(instance);
    if (load.failure) {
        return Fail(*load.failure);
    }
    UpdateExemption();
    // A guard that follows another: a warning or an action that is due comes before the
    // entries and the rest of the start.
    if (channel_ && channel_->guardedSince) CheckNow();
    // A missing event log never stops the program: results of the writes are not needed.
    eventLog.WriteEventLogEntry(StartEntryText(settings_.TimeoutSeconds), kEntryInformation,
                                kEventStarted);
    eventLog.WriteEventLogEntry(SettingsEntry(SettingsOccasion::kStart, 1), kEntryInformation,
                                kEventSettings);
    WriteExemptionWarnings();
    for (const StartupNote& warning : warnings) {
        eventLog.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
    if (const auto& failure = report_.Failure()) {
        eventLog.WriteEventLogEntry(ServiceReportUnwrittenText(*failure), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (!load.weakened.empty()) {
        eventLog.WriteEventLogEntry(FontsMissingText(load.weakened.front()), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (settings_.IgnoreInjectedInput) {
        (void)FilterInjectedInput();
    }
    WatchWheelWhileNeeded();
    if (const auto sessions = window_.WatchSessionChanges()) {
        eventLog.WriteEventLogEntry(SessionChangesUnwatchedText(*sessions), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (const auto timer = window_.StartCheckTimer()) {
        return Fail(*timer);
    }
    backstop_.Expect(kCheckIntervalMs);
    return std::nullopt;
}

std::optional<CallFailure> Guard::Fail(const CallFailure& failure) {
    if (!channel_ || !channel_->quiet) {
        services_.eventLog.WriteEventLogEntry(StartupFailedText(failure), kEntryError,
                                              kEventStartupFailed);
    }
    return failure;
}

void Guard::SettingsChanged(const LayeredSettings& fresh) {
    sources_ = fresh.sources;
    settingsWarnings_ = fresh.warnings;
    texts_.Apply(settings_, sources_);
    window_.SettingsChanged();
    // The hooks are set only while injected input is to be ignored. The other source's
    // readings are no input: the warning stays up and the count runs on.
    if (settings_.IgnoreInjectedInput != (FilteredInput() != nullptr)) {
        const std::optional<std::uint32_t> before = chosenInput_.LastInputTick();
        if (settings_.IgnoreInjectedInput) {
            (void)FilterInjectedInput();
        } else {
            StopFilteringInjectedInput();
        }
        monitor_.InputSourceChanged(before);
        WatchWheelWhileNeeded();
    }
    UpdateExemption();
    const std::uint64_t now = services_.clock.NowMilliseconds();
    if (entryPace_.Changed(now)) {
        WriteSettingsEntries(1);
    } else if (const auto due = entryPace_.DueInMs(now)) {
        if (const auto failure = window_.ScheduleSettingsEntry(static_cast<std::uint32_t>(*due))) {
            WriteOnce(entryTimerWritten_, EntryTimerFailedText(*failure), kEventTimerFailed);
        }
    }
    // A new limit, or the end of an exemption, may bring the warning closer: check at
    // once, and wait anew.
    CheckNow();
}

void Guard::WriteSettingsEntries(int changes) {
    services_.eventLog.WriteEventLogEntry(SettingsEntry(SettingsOccasion::kPolicyChanged, changes),
                                          kEntryInformation, kEventSettings);
    // What start-up would say about these settings, it says after a change too.
    WriteExemptionWarnings();
    for (const EntryNote& warning : settingsWarnings_) {
        services_.eventLog.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
}

void Guard::UpdateExemption() {
    // The token's groups are fixed for the logon, so only a changed list is decided anew:
    // a name may need the domain, and other changes need not wait for it. Nothing is
    // looked up while the list is empty.
    if (exemption_ && exemptGroups_ == settings_.ExemptGroups) return;
    GroupMembership& membership = services_.membership ? *services_.membership : tokenMembership_;
    exemption_ = DecideExemption(settings_.ExemptGroups, membership);
    exemptGroups_ = settings_.ExemptGroups;
    monitor_.SetExempt(exemption_->Exempt(), ExemptionStatusText(*exemption_));
}

void Guard::WriteExemptionWarnings() {
    for (const UncheckedGroup& unchecked : exemption_->unchecked) {
        services_.eventLog.WriteEventLogEntry(ExemptGroupUncheckedText(unchecked), kEntryWarning,
                                              kEventExemptGroupUnchecked);
    }
}

void Guard::OnSettingsEntryDue() {
    if (const int changes = entryPace_.TakeDue(services_.clock.NowMilliseconds())) {
        WriteSettingsEntries(changes);
    }
}

// Only the devices' input counts from now on, starting from the session's last input and
// cursor. Without the hooks every input counts, as with the option off, and a warning
// says so.
bool Guard::FilterInjectedInput() {
    const std::optional<CursorPosition> cursor = input_.Cursor();
    const std::optional<std::uint32_t> tick = input_.LastInputTick();
    deviceInput_.emplace(tick ? *tick : static_cast<std::uint32_t>(::GetTickCount()),
                         cursor.value_or(CursorPosition{}));
    hooks_.emplace();
    if (const auto failure = hooks_->Install(*deviceInput_)) {
        hooks_.reset();
        deviceInput_.reset();
        services_.eventLog.WriteEventLogEntry(InjectedInputUnfilteredText(*failure), kEntryWarning,
                                              kEventWatchWeakened);
        return false;
    }
    hookWatch_.Restart(tick);
    chosenInput_.Choose(*deviceInput_);
    return true;
}

void Guard::StopFilteringInjectedInput() {
    chosenInput_.Choose(input_);
    hooks_.reset();
    deviceInput_.reset();
}

void Guard::WatchHooks() {
    if (!hooks_) {
        return;
    }
    const std::optional<std::uint32_t> sessionTick = input_.LastInputTick();
    const auto nowTick = static_cast<std::uint32_t>(services_.clock.NowMilliseconds());
    if (!hookWatch_.Silent(sessionTick, nowTick, deviceInput_->TakeEventSeen(),
                           monitor_.State().ShownAt.has_value())) {
        return;
    }
    // Input came that the hooks did not see: whose it was cannot be told, so it counts.
    deviceInput_->Note(
        {.kind = InputEvent::Kind::kKey, .injected = false, .tick = *sessionTick, .point = {}});
    WriteOnce(hooksLostWritten_, HooksLostText(), kEventHooksLost);
    hooks_.reset();
    hooks_.emplace();
    if (const auto failure = hooks_->Install(*deviceInput_)) {
        // The devices' input as it stands, with the input seen, hands over to the system's.
        const std::optional<std::uint32_t> before = deviceInput_->LastInputTick();
        StopFilteringInjectedInput();
        monitor_.InputSourceChanged(before);
        services_.eventLog.WriteEventLogEntry(InjectedInputUnfilteredText(*failure), kEntryWarning,
                                              kEventWatchWeakened);
        WatchWheelWhileNeeded();
        return;
    }
    hookWatch_.Restart(sessionTick);
}

void Guard::WatchWheelWhileNeeded() {
    WatchWheelWhileNeeded(chosenInput_.LastInputTick().has_value(), monitor_.State().WarningShown);
}

void Guard::WatchWheelWhileNeeded(bool tickReadable, bool warningShown) {
    // The last-input time covers the wheel; raw input is needed only without it, and
    // while the warning shows: the check after the show cannot tell a wheel turn from the
    // tick the show itself may cause. Either way nobody is working, so the wake-ups that
    // raw input brings at every mouse movement cost nothing.
    if (const auto failure = window_.WatchWheel(!tickReadable || warningShown)) {
        WriteOnce(wheelWritten_, WheelUnwatchedText(*failure), kEventWatchWeakened);
    }
}

void Guard::WriteOnce(bool& written, const std::string& text, std::int32_t eventId) {
    if (written) {
        return;
    }
    written = true;
    services_.eventLog.WriteEventLogEntry(text, kEntryWarning, eventId);
}

void Guard::OnCheckTimer() { CheckNow(); }

void Guard::OnWake() { CheckNow(); }

void Guard::OnSessionReturn() {
    monitor_.SessionReturned();
    CheckNow();
}

void Guard::OnTimerFailed(const CallFailure& failure) {
    WriteOnce(flashTimerWritten_, FlashTimerFailedText(failure), kEventTimerFailed);
}

void Guard::CheckNow() {
    WatchHooks();
    monitor_.CheckIdle();
    const MonitorState state = monitor_.State();
    std::uint32_t delay = state.NextCheckDelay;
    if (channel_) {
        // The sign of life for the service, which replaces a guard that stops checking;
        // the checks come at least as often as it expects them.
        ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(channel_->lifeEvent)));
        delay = std::min(delay, channel_->longestWaitMs);
        GuardReport report = monitor_.Report(delay);
        report.actionSource = static_cast<std::uint8_t>(sources_.TimeoutAction);
        report.limitSource = static_cast<std::uint8_t>(sources_.TimeoutSeconds);
        report.warningSource = static_cast<std::uint8_t>(sources_.WarningSeconds);
        report_.Write(report);
    }
    if (const auto failure = window_.ScheduleCheck(delay)) {
        WriteOnce(checkTimerWritten_, CheckTimerFailedText(*failure), kEventTimerFailed);
    }
    // Also when the timer could not be set to it: the check comes a little late then.
    backstop_.Expect(delay);
    // The tick the check just read: no second query.
    WatchWheelWhileNeeded(state.LastInputTick.has_value(), state.WarningShown);
    if (deviceInput_) {
        // One 1062 between two actions, however often the user's own input restarts the count.
        if (state.ActionTaken && !actionSeen_) {
            deviceInput_->ReportInjectedAgain();
        }
        if (deviceInput_->TakeInjectedDropped()) {
            services_.eventLog.WriteEventLogEntry(InjectedInputIgnoredText(), kEntryInformation,
                                                  kEventInjectedInputIgnored);
        }
    }
    actionSeen_ = state.ActionTaken;
    // A held settings entry whose timer did not come.
    if (entryPace_.DueInMs(services_.clock.NowMilliseconds()) == std::uint64_t{0}) {
        OnSettingsEntryDue();
    }
}

void Guard::CountingBegan() {
    services_.eventLog.WriteEventLogEntry(CountingBeganText(services_.clock.DateTimeText()),
                                          kEntryInformation, kEventCountingBegan);
}

void Guard::DisplayHoldBegan() {
    services_.eventLog.WriteEventLogEntry(DisplayHoldText(), kEntryInformation, kEventDisplayHold);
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
