#include "startup/Guard.h"

#include "common/Api.h"
#include "eventlog/LanguageText.h"
#include "session/SessionList.h"
#include "window/DisplayLanguage.h"

namespace dozewarden::win32 {

Guard::Guard(const Settings& settings, const SettingsSources& sources, GuardServices services)
    : settings_(settings),
      sources_(sources),
      sessionId_(OwnSessionId()),
      services_(services),
      displayLanguage_(services.displayLanguage ? *services.displayLanguage
                                                : UserDisplayLanguage()),
      texts_(LanguageFor(displayLanguage_)),
      window_(settings, *this, nullptr, &texts_),
      dispatcher_(settings, window_, services.clock, services.eventLog, services.session, &texts_),
      monitor_(settings, chosenInput_, services.clock, window_, dispatcher_,
               {.display = services.display ? services.display : &systemDisplay_,
                .notes = this,
                .texts = &texts_}) {
    texts_.Apply(settings_, sources_);
}

// The settings entry, with the window's language last; the entry itself stays English.
std::string Guard::SettingsEntry(SettingsOccasion occasion) const {
    return SettingsEntryText(settings_, sources_, sessionId_, occasion) +
           LanguageLineText(texts_.Language(), displayLanguage_);
}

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
    eventLog.WriteEventLogEntry(SettingsEntry(SettingsOccasion::kStart), kEntryInformation,
                                kEventSettings);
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
    texts_.Apply(settings_, sources_);
    window_.SettingsChanged();
    // The hooks are set only while injected input is to be ignored.
    if (settings_.IgnoreInjectedInput && !FilteredInput()) {
        FilterInjectedInput();
    } else if (!settings_.IgnoreInjectedInput && FilteredInput()) {
        chosenInput_.Choose(input_);
        hooks_.reset();
        deviceInput_.reset();
    }
    services_.eventLog.WriteEventLogEntry(SettingsEntry(SettingsOccasion::kPolicyChanged),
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

void Guard::OnWheelTurned() { input_.NoteWheelTurned(); }

}  // namespace dozewarden::win32
