#include "startup/Guard.h"

#include <algorithm>

#include "common/Api.h"
#include "session/SessionList.h"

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
      window_(settings, *this),
      dispatcher_(settings, window_, services.clock, services.eventLog, services.session),
      monitor_(settings, chosenInput_, services.clock, window_, dispatcher_,
               {.display = services.display ? services.display : &systemDisplay_,
                .notes = this,
                .guardedSince = channel ? channel->guardedSince : std::nullopt}) {}

std::optional<CallFailure> Guard::Start(HINSTANCE instance,
                                        const std::vector<StartupNote>& warnings) {
    // A guard the service counts in its summary of ends writes no entries of its own start.
    NullEventLog quietLog;
    EventLog& eventLog = channel_ && channel_->quiet ? quietLog : services_.eventLog;
    const WindowLoad load = window_.Load(instance);
    if (load.failure) {
        return Fail(*load.failure);
    }
    // A missing event log never stops the program: results of the writes are not needed.
    eventLog.WriteEventLogEntry(StartEntryText(settings_.TimeoutSeconds), kEntryInformation,
                                kEventStarted);
    eventLog.WriteEventLogEntry(SettingsEntryText(settings_, sources_, sessionId_),
                                kEntryInformation, kEventSettings);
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
        eventLog.WriteEventLogEntry(SessionChangesUnwatchedText(*sessions),
                                              kEntryWarning, kEventWatchWeakened);
    }
    if (const auto timer = window_.StartCheckTimer()) {
        return Fail(*timer);
    }
    return std::nullopt;
}

std::optional<CallFailure> Guard::Fail(const CallFailure& failure) {
    if (!channel_ || !channel_->quiet) {
        services_.eventLog.WriteEventLogEntry(StartupFailedText(failure), kEntryError,
                                              kEventStartupFailed);
    }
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
    services_.eventLog.WriteEventLogEntry(
        SettingsEntryText(settings_, sources_, sessionId_, SettingsOccasion::kPolicyChanged),
        kEntryInformation, kEventSettings);
    // A new limit may bring the warning closer: check at once, and wait anew.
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
    std::uint32_t delay = monitor_.State().NextCheckDelay;
    if (channel_) {
        // The sign of life for the service, which replaces a guard that stops checking;
        // the checks come at least as often as it expects them.
        ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(channel_->lifeEvent)));
        delay = std::min(delay, channel_->longestWaitMs);
    }
    window_.ScheduleCheck(delay);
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

void Guard::OnWheelTurned() { input_.NoteWheelTurned(); }

}  // namespace dozewarden::win32
