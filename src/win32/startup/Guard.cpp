#include "startup/Guard.h"

#include <functional>
#include <utility>

#include "common/Api.h"
#include "common/BuildText.h"
#include "common/SessionList.h"
#include "common/SystemMessage.h"
#include "entries/LanguageText.h"
#include "idle/CheckSchedule.h"
#include "window/DisplayLanguage.h"

namespace dozewarden::win32 {

namespace {

class NullEventLog final : public EventLog {
public:
    bool WriteEventLogEntry(const std::string&, std::int32_t, std::int32_t) override {
        return true;
    }
};

// The window's texts in the user's language, for the settings in effect.
ShownTexts TextsFor(const std::string& displayLanguage, const Settings& settings,
                    const SettingsSources& sources) {
    ShownTexts texts(LanguageFor(displayLanguage));
    texts.Apply(settings, sources);
    return texts;
}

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
      texts_(TextsFor(displayLanguage_, settings, sources)),
      systemDisplay_(services.session),
      window_(settings, texts_, *this, services.eventLog),
      handover_(services.clock),
      dispatcher_(settings, handover_, services.clock, services.eventLog, services.session,
                  &texts_),
      monitor_(settings, input_, services.clock, handover_, dispatcher_,
               {.display = services.display ? services.display : &systemDisplay_,
                .notes = &monitorEntries_,
                .programs = services.programs ? services.programs : &sessionPrograms_,
                .holdOffNotes = &monitorEntries_,
                .texts = &texts_},
               channel ? channel->guardedSince : std::nullopt,
               channel ? channel->carried : std::nullopt) {}

Guard::~Guard() { StopChecking(); }

// The settings entry, which names the window's language, the exemption and, last, the
// build; the entry itself stays English.
std::string Guard::SettingsEntry(SettingsOccasion occasion, int changes) const {
    return SettingsEntryText(settings_, sources_, sessionId_, occasion, changes,
                             LanguageLineText(texts_.Language(), displayLanguage_)) +
           ExemptionLines(exemption_.Decision()) + BuildParagraphText(BuildText());
}

std::optional<CallFailure> Guard::Start(HINSTANCE instance,
                                        const std::vector<StartupNote>& warnings) {
    // A guard the service counts in its summary of ends writes no entries of its own start.
    NullEventLog quietLog;
    EventLog& eventLog = channel_ && channel_->quiet ? quietLog : services_.eventLog;
    const WindowLoad load = Window().Load(instance);
    if (load.failure) {
        return Fail(*load.failure);
    }
    if (const auto failure = handover_.Create()) {
        return Fail(*failure);
    }
    // Auto-reset: each wakes its one check. The stop is manual: it stays set.
    for (UniqueKernelHandle* event : {&wakeEvent_, &returnEvent_, &quitEvent_, &stopEvent_}) {
        *event = UniqueKernelHandle(::CreateEventW(nullptr, event == &stopEvent_, FALSE, nullptr));
        if (!*event) {
            return Fail(LastFailureOf("CreateEventW"));
        }
    }
    if (const auto failure = checkTimer_.Create()) {
        return Fail(*failure);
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
    // The start's list is reported as the start is, also when its answers come later.
    exemption_.SetQuiet(&eventLog == &quietLog);
    exemption_.WriteReports();
    settingsEntries_.Started(warnings);
    for (const StartupNote& warning : warnings) {
        eventLog.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
    if (const auto& failure = signOfLife_.ReportFailure()) {
        eventLog.WriteEventLogEntry(ServiceReportUnwrittenText(*failure), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (!load.weakened.empty()) {
        eventLog.WriteEventLogEntry(FontsMissingText(load.weakened.front()), kEntryWarning,
                                    kEventWatchWeakened);
    }
    if (settings_.IgnoreInjectedInput) {
        (void)input_.Filter();
    }
    WatchWheelWhileNeeded();
    if (const auto sessions = Window().WatchSessionChanges()) {
        eventLog.WriteEventLogEntry(SessionChangesUnwatchedText(*sessions), kEntryWarning,
                                    kEventWatchWeakened);
    }
    checkTimer_.Arm(kCheckIntervalMs);
    // This is the window's thread: what the window needs now, it takes now.
    handover_.Publish();
    ServeWindow();
    return std::nullopt;
}

std::optional<CallFailure> Guard::StartChecking(std::span<LoopWaiter* const> extra) {
    // The end first, then the timer and the window thread's news; the quits last, so that
    // a program that posts them without pause delays nothing else.
    checkWaiters_ = {&timerWaiter_, &wakeWaiter_, &returnWaiter_};
    checkWaiters_.insert(checkWaiters_.end(), extra.begin(), extra.end());
    checkWaiters_.push_back(&quitWaiter_);
    checkWaiters_.push_back(&moments_);
    checkThread_ = UniqueKernelHandle(
        Api().CreateThread(nullptr, 0, &Guard::CheckThread, this, 0, nullptr));
    if (!checkThread_) {
        return Fail(LastFailureOf("CreateThread"));
    }
    return std::nullopt;
}

DWORD WINAPI Guard::CheckThread(void* guard) noexcept {
    static_cast<Guard*>(guard)->RunChecks();
    return 0;
}

void Guard::RunChecks() {
    const std::optional<CallFailure> failure = RunWaitLoop(checkWaiters_, stopEvent_.Get());
    if (!failure) {
        return;
    }
    WriteOnce(checkWaitWritten_, CheckWaitFailedText(*failure), kEventCheckWaitFailed);
    // Without the wait: every second a check, and whatever the objects say by then.
    while (!stopping_) {
        if (::WaitForSingleObject(stopEvent_.Get(), kCheckIntervalMs) != WAIT_TIMEOUT) {
            if (stopping_) return;
            ::Sleep(kCheckIntervalMs);
        }
        for (LoopWaiter* waiter : checkWaiters_) {
            if (waiter == &timerWaiter_) continue;  // the check comes anyway
            if (waiter->Handle() && ::WaitForSingleObject(waiter->Handle(), 0) == WAIT_OBJECT_0) {
                waiter->OnSignalled();
            }
        }
        MomentsDue();
        CheckNow();
    }
}

void Guard::StopChecking() {
    if (!checkThread_) {
        return;
    }
    stopping_ = true;
    ::SetEvent(stopEvent_.Get());
    ::WaitForSingleObject(checkThread_.Get(), INFINITE);
    checkThread_.Reset();
}

namespace {

// The window thread's one object: the hand-over's event.
class HandoverWaiter final : public LoopWaiter {
public:
    HandoverWaiter(HANDLE event, std::function<void()> serve)
        : event_(event), serve_(std::move(serve)) {}
    HANDLE Handle() const override { return event_; }
    void OnSignalled() override { serve_(); }

private:
    HANDLE event_;
    std::function<void()> serve_;
};

}  // namespace

void Guard::RunWindow(HANDLE alsoEnd) {
    HandoverWaiter waiter(handover_.Event(), [this] { ServeWindow(); });
    LoopWaiter* const waiters[] = {&waiter};
    RunWindowLoop(waiters, {.end = alsoEnd ? alsoEnd : checkThread_.Get(),
                            .foreignQuit = [this] { ForeignQuit(); }});
}

void Guard::ServeWindow() { window_.Serve(handover_); }

void Guard::ServeEvents() {
    for (LoopWaiter* waiter : {static_cast<LoopWaiter*>(&wakeWaiter_),
                               static_cast<LoopWaiter*>(&returnWaiter_),
                               static_cast<LoopWaiter*>(&quitWaiter_)}) {
        if (::WaitForSingleObject(waiter->Handle(), 0) == WAIT_OBJECT_0) {
            waiter->OnSignalled();
        }
    }
    if (NextMomentMs() == DWORD{0}) {
        MomentsDue();
    }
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
    settingsEntries_.SetWarnings(fresh.warnings);
    texts_.Apply(settings_, sources_);
    handover_.SettingsChanged(settings_, texts_);
    // The hooks are set only while injected input is to be ignored. The other source's
    // readings are no input: the warning stays up and the count runs on.
    if (settings_.IgnoreInjectedInput != (FilteredInput() != nullptr)) {
        const std::optional<std::uint32_t> before = input_.LastInputTick();
        if (settings_.IgnoreInjectedInput) {
            (void)input_.Filter();
        } else {
            input_.StopFiltering();
        }
        monitor_.InputSourceChanged(before);
        WatchWheelWhileNeeded();
    }
    UpdateExemption();
    settingsEntries_.Changed();
    exemption_.WriteReports();
    // A new limit, or the end of an exemption, may bring the warning closer: check at
    // once, and wait anew.
    CheckNow();
}

void Guard::UpdateExemption() {
    if (exemption_.Update(settings_.ExemptGroups)) ApplyExemption();
}

void Guard::ApplyExemption() {
    const ExemptionDecision& decision = exemption_.Decision();
    monitor_.SetExempt(decision.Exempt(), ExemptionStatusText(decision));
}

void Guard::TakeLookupAnswers() {
    const ExemptionWatch::Answers answers = exemption_.TakeAnswers();
    if (answers == ExemptionWatch::Answers::kNone) return;
    ApplyExemption();
    if (answers == ExemptionWatch::Answers::kGroupChanged) settingsEntries_.Changed();
    exemption_.WriteReports();
}

void Guard::WatchHooks() {
    if (const auto change = input_.WatchHooks(monitor_.State().ShownAt.has_value())) {
        monitor_.InputSourceChanged(change->before);
        WatchWheelWhileNeeded();
    }
}

void Guard::WatchWheelWhileNeeded() {
    WatchWheelWhileNeeded(input_.LastInputTick().has_value(), monitor_.State().WarningShown);
}

void Guard::WatchWheelWhileNeeded(bool tickReadable, bool warningShown) {
    handover_.WatchWheel(WheelWatchNeeded(tickReadable, warningShown));
}

void Guard::WriteOnce(bool& written, const std::string& text, std::int32_t eventId) {
    if (written) {
        return;
    }
    written = true;
    services_.eventLog.WriteEventLogEntry(text, kEntryWarning, eventId);
}

// The window's thread hands the news on as events: each wakes the checks once, however
// often it comes, and a forged one can cause no more than a check (and a session return
// counts as input only while the checks hold the session for locked).
void Guard::OnWake() { ::SetEvent(wakeEvent_.Get()); }

void Guard::OnSessionReturn() { ::SetEvent(returnEvent_.Get()); }

void Guard::ForeignQuit() {
    if (quits_.Count()) {
        ::SetEvent(quitEvent_.Get());
    }
}

void Guard::Woken() { CheckNow(); }

void Guard::SessionReturned() {
    monitor_.SessionReturned();
    CheckNow();
}

void Guard::QuitsNoted() { quits_.Take(); }

std::optional<DWORD> Guard::NextMomentMs() const {
    const std::uint64_t now = services_.clock.NowMilliseconds();
    return SoonestMomentMs(
        {settingsEntries_.DueInMs(now), quits_.DueInMs(now), checkTimer_.DueInMs(now)});
}

void Guard::MomentsDue() {
    if (checkTimer_.DueInMs(services_.clock.NowMilliseconds()) == std::uint64_t{0}) {
        CheckNow();  // which also writes a held settings entry that is due
    } else {
        settingsEntries_.WriteDue();
    }
    quits_.Report();
}

void Guard::OnTimerFailed(const CallFailure& failure) {
    WriteOnce(flashTimerWritten_, FlashTimerFailedText(failure), kEventTimerFailed);
}

void Guard::CheckNow() {
    TakeLookupAnswers();
    WatchHooks();
    monitor_.CheckIdle();
    const MonitorState state = monitor_.State();
    checkTimer_.Arm(signOfLife_.Give(monitor_, state.NextCheckDelay, sources_));
    // The tick the check just read: no second query.
    WatchWheelWhileNeeded(state.LastInputTick.has_value(), state.WarningShown);
    input_.Checked(state.ActionTaken);
    settingsEntries_.WriteDue();
    // What the check changed goes to the window's thread, which the check does not wait
    // for; a warning it still has not shown is an entry, and the count goes on.
    handover_.Publish();
    if (const auto late = handover_.TakeLate()) {
        services_.eventLog.WriteEventLogEntry(WarningLateText(*late), kEntryWarning,
                                              kEventWarningLate);
    }
}

void Guard::OnWheelTurned() { input_.NoteWheelTurned(); }

}  // namespace dozewarden::win32
