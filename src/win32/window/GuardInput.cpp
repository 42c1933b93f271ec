#include "window/GuardInput.h"

#include "entries/GuardTexts.h"

namespace dozewarden::win32 {

bool GuardInput::Filter() {
    const std::optional<CursorPosition> cursor = system_.Cursor();
    const std::optional<std::uint32_t> tick = system_.LastInputTick();
    deviceInput_.emplace(tick ? *tick : static_cast<std::uint32_t>(::GetTickCount()),
                         cursor.value_or(CursorPosition{}));
    hooks_.emplace();
    if (const auto failure = hooks_->Install(*deviceInput_)) {
        hooks_.reset();
        deviceInput_.reset();
        eventLog_.WriteEventLogEntry(InjectedInputUnfilteredText(*failure), kEntryWarning,
                                     kEventWatchWeakened);
        return false;
    }
    hookWatch_.Restart(tick);
    source_ = &*deviceInput_;
    return true;
}

void GuardInput::StopFiltering() {
    source_ = &system_;
    hooks_.reset();
    deviceInput_.reset();
}

std::optional<GuardInput::SourceChange> GuardInput::WatchHooks(bool warningJustShown) {
    if (!hooks_) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> sessionTick = system_.LastInputTick();
    const auto nowTick = static_cast<std::uint32_t>(clock_.NowMilliseconds());
    if (!hookWatch_.Silent(sessionTick, nowTick, deviceInput_->TakeEventSeen(),
                           warningJustShown)) {
        return std::nullopt;
    }
    // Input came that the hooks did not see: whose it was cannot be told, so it counts.
    deviceInput_->Note(
        {.kind = InputEvent::Kind::kKey, .injected = false, .tick = *sessionTick, .point = {}});
    if (!hooksLostWritten_) {
        hooksLostWritten_ = true;
        eventLog_.WriteEventLogEntry(HooksLostText(), kEntryWarning, kEventHooksLost);
    }
    hooks_.reset();
    hooks_.emplace();
    if (const auto failure = hooks_->Install(*deviceInput_)) {
        // The devices' input as it stands, with the input seen, hands over to the system's.
        const SourceChange change{.before = deviceInput_->LastInputTick()};
        StopFiltering();
        eventLog_.WriteEventLogEntry(InjectedInputUnfilteredText(*failure), kEntryWarning,
                                     kEventWatchWeakened);
        return change;
    }
    hookWatch_.Restart(sessionTick);
    return std::nullopt;
}

void GuardInput::Checked(bool actionTaken) {
    if (deviceInput_) {
        if (actionTaken && !actionSeen_) {
            deviceInput_->ReportInjectedAgain();
        }
        if (deviceInput_->TakeInjectedDropped()) {
            eventLog_.WriteEventLogEntry(InjectedInputIgnoredText(), kEntryInformation,
                                         kEventInjectedInputIgnored);
        }
    }
    actionSeen_ = actionTaken;
}

}  // namespace dozewarden::win32
