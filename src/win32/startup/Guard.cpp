#include "startup/Guard.h"

namespace dozewarden::win32 {

Guard::Guard(const Settings& settings, const SettingsSources& sources, GuardServices services)
    : settings_(settings),
      sources_(sources),
      services_(services),
      window_(settings, *this),
      dispatcher_(settings, window_, services.clock, services.eventLog, services.session),
      monitor_(settings, input_, services.clock, window_, dispatcher_) {}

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
    eventLog.WriteEventLogEntry(SettingsEntryText(settings_, sources_), kEntryInformation,
                                kEventSettings);
    for (const StartupNote& warning : warnings) {
        eventLog.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
    if (!load.weakened.empty()) {
        eventLog.WriteEventLogEntry(FontsMissingText(load.weakened.front()), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (const auto wheel = window_.WatchWheel()) {
        eventLog.WriteEventLogEntry(WheelUnwatchedText(*wheel), kEntryWarning,
                                    kEventWatchWeakened);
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

void Guard::OnCheckTimer() { monitor_.CheckIdle(); }

void Guard::OnWheelTurned() { input_.NoteWheelTurned(); }

}  // namespace dozewarden::win32
