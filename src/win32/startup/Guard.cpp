#include "startup/Guard.h"

#include <algorithm>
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
      windowSettings_(settings),
      window_(windowSettings_, *this, nullptr, &windowTexts_),
      handover_(services.clock),
      dispatcher_(settings, handover_, services.clock, services.eventLog, services.session,
                  &texts_),
      monitor_(settings, chosenInput_, services.clock, handover_, dispatcher_,
               {.display = services.display ? services.display : &systemDisplay_,
                .notes = this,
                .programs = services.programs ? services.programs : &sessionPrograms_,
                .holdOffNotes = this,
                .texts = &texts_},
               channel ? channel->guardedSince : std::nullopt,
               channel ? channel->carried : std::nullopt) {
    texts_.Apply(settings_, sources_);
    windowTexts_ = texts_;
}

Guard::~Guard() { StopChecking(); }

// The settings entry, which names the window's language, the exemption and, last, the
// build; the entry itself stays English.
std::string Guard::SettingsEntry(SettingsOccasion occasion, int changes) const {
    return SettingsEntryText(settings_, sources_, sessionId_, occasion, changes,
                             LanguageLineText(texts_.Language(), displayLanguage_)) +
           ExemptionLines(*exemption_) + BuildParagraphText(BuildText());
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
    checkTimer_ = UniqueKernelHandle(
        Api().CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE | SYNCHRONIZE));
    if (!checkTimer_) {
        return Fail(LastFailureOf("CreateWaitableTimerExW"));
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
    quietReports_ = &eventLog == &quietLog;
    WriteLookupReports();
    for (const StartupNote& warning : warnings) {
        if (warning.eventId == kEventPolicyValueUnusable) valueFaultsWritten_.push_back(warning);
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
    ArmCheck(kCheckIntervalMs);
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

void Guard::ServeWindow() {
    WindowWish wish = handover_.Take();
    if (wish.settings) {
        windowSettings_ = std::move(*wish.settings);
        windowTexts_ = std::move(*wish.texts);
        window_.SettingsChanged();
        // The change may have rewritten the lines: the wished texts go in again.
        statusApplied_.clear();
        timerApplied_.clear();
    }
    // The texts first, so that a warning shows with them.
    if (wish.status != statusApplied_) {
        window_.SetStatusText(wish.status);
        statusApplied_ = wish.status;
    }
    if (wish.timer != timerApplied_) {
        window_.SetTimerText(wish.timer);
        timerApplied_ = wish.timer;
    }
    if (wish.visible) {
        // A warning that appears is made the topmost window as it shows.
        if (!shownApplied_) {
            window_.Show();
        } else if (wish.topMost && wish.topMostAsks != topMostAsksApplied_) {
            window_.MakeTopMost();
        }
        window_.SetFlashing(wish.flashing);
        handover_.Shown(wish.show);
    } else {
        if (!wish.topMost) {
            window_.MakeNotTopMost();
        }
        window_.SetFlashing(wish.flashing);
        window_.Hide();
    }
    shownApplied_ = wish.visible;
    topMostAsksApplied_ = wish.topMostAsks;
    if (const auto failure = window_.WatchWheel(wish.wheel)) {
        WriteOnce(wheelWritten_, WheelUnwatchedText(*failure), kEventWatchWeakened);
    }
}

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
    settingsWarnings_ = fresh.warnings;
    texts_.Apply(settings_, sources_);
    handover_.SettingsChanged(settings_, texts_);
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
    NoteSettingsChange();
    WriteLookupReports();
    // A new limit, or the end of an exemption, may bring the warning closer: check at
    // once, and wait anew.
    CheckNow();
}

void Guard::NoteSettingsChange() {
    const std::uint64_t now = services_.clock.NowMilliseconds();
    // A held entry comes when it is due (Moments).
    if (entryPace_.Changed(now)) {
        WriteSettingsEntries(1);
    }
}

void Guard::WriteSettingsEntries(int changes) {
    services_.eventLog.WriteEventLogEntry(SettingsEntry(SettingsOccasion::kPolicyChanged, changes),
                                          kEntryInformation, kEventSettings);
    // What start-up would say about these settings, it says after a change too; a value
    // that cannot be used is said once, until it changes (a 1001 may come every minute).
    std::vector<EntryNote> valueFaults;
    for (const EntryNote& warning : settingsWarnings_) {
        if (warning.eventId == kEventPolicyValueUnusable) {
            valueFaults.push_back(warning);
            if (std::find(valueFaultsWritten_.begin(), valueFaultsWritten_.end(), warning) !=
                valueFaultsWritten_.end()) {
                continue;
            }
        }
        services_.eventLog.WriteEventLogEntry(warning.text, kEntryWarning, warning.eventId);
    }
    valueFaultsWritten_ = std::move(valueFaults);
}

void Guard::UpdateExemption() {
    // The token's groups are fixed for the logon, so only a changed list is decided anew:
    // a name may need the domain, and other changes need not wait for it. Nothing is
    // looked up while the list is empty.
    if (exemption_ && exemptGroups_ == settings_.ExemptGroups) return;
    exemptGroups_ = settings_.ExemptGroups;
    quietReports_ = false;
    lookups_.SetList(exemptGroups_);
    if (!exemptGroups_.empty() && !lookupWorker_) lookupWorker_.emplace(services_.membership);
    if (lookupWorker_) {
        if (const auto failure =
                lookupWorker_->Ask(lookups_.TakeWanted(services_.clock.NowMilliseconds()))) {
            WriteOnce(lookupThreadWritten_, LookupThreadFailedText(*failure), kEventWatchWeakened);
        }
        // Bounded: what is not answered by then comes with a later check.
        (void)lookupWorker_->WaitForAll(GroupLookups::kWaitMs);
        for (const GroupLookupWorker::Answer& answer : lookupWorker_->TakeAnswers()) {
            lookups_.Answered(answer.group, answer.check, services_.clock.NowMilliseconds());
        }
    }
    ApplyExemption();
}

void Guard::ApplyExemption() {
    exemption_ = lookups_.Decide();
    monitor_.SetExempt(exemption_->Exempt(), ExemptionStatusText(*exemption_));
}

void Guard::TakeLookupAnswers() {
    if (!lookupWorker_) return;
    const std::uint64_t now = services_.clock.NowMilliseconds();
    const std::vector<GroupLookupWorker::Answer> answers = lookupWorker_->TakeAnswers();
    for (const GroupLookupWorker::Answer& answer : answers) {
        lookups_.Answered(answer.group, answer.check, now);
    }
    if (const auto failure = lookupWorker_->Ask(lookups_.TakeWanted(now))) {
        WriteOnce(lookupThreadWritten_, LookupThreadFailedText(*failure), kEventWatchWeakened);
    }
    if (answers.empty()) return;
    const std::optional<std::string> before = exemption_ ? exemption_->group : std::nullopt;
    ApplyExemption();
    if (exemption_->group != before) NoteSettingsChange();
    WriteLookupReports();
}

void Guard::WriteLookupReports() {
    NullEventLog quietLog;
    EventLog& eventLog = quietReports_ ? quietLog : services_.eventLog;
    if (const auto pending = lookups_.TakePendingReport()) {
        eventLog.WriteEventLogEntry(
            ExemptGroupsPendingText(*pending, GroupLookups::kWaitMs), kEntryWarning,
            kEventExemptGroupsPending);
    }
    if (const auto unchecked = lookups_.TakeUncheckedReport()) {
        eventLog.WriteEventLogEntry(ExemptGroupsUncheckedText(*unchecked), kEntryWarning,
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
    handover_.WatchWheel(!tickReadable || warningShown);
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
    if (foreignQuits_.fetch_add(1) == 0) {
        ::SetEvent(quitEvent_.Get());
    }
}

void Guard::Woken() { CheckNow(); }

void Guard::SessionReturned() {
    monitor_.SessionReturned();
    CheckNow();
}

void Guard::QuitsNoted() {
    quitPace_.Note(foreignQuits_.exchange(0), services_.clock.NowMilliseconds());
    ReportQuits();
}

void Guard::ReportQuits() {
    const std::uint64_t now = services_.clock.NowMilliseconds();
    if (const auto due = quitPace_.TakeDue(now)) {
        services_.eventLog.WriteEventLogEntry(ForeignQuitsText(due->count, (now - due->since) / 1000),
                                              kEntryWarning, kEventForeignQuits);
    }
}

std::optional<DWORD> Guard::NextMomentMs() const {
    const std::uint64_t now = services_.clock.NowMilliseconds();
    std::optional<std::uint64_t> next = entryPace_.DueInMs(now);
    const auto sooner = [&](std::optional<std::uint64_t> due) {
        if (due && (!next || *due < *next)) next = due;
    };
    sooner(quitPace_.DueInMs(now));
    if (checkDueAt_) sooner(*checkDueAt_ > now ? *checkDueAt_ - now : 0);
    if (!next) return std::nullopt;
    return static_cast<DWORD>(std::min<std::uint64_t>(*next, kLongestWaitMs));
}

void Guard::MomentsDue() {
    const std::uint64_t now = services_.clock.NowMilliseconds();
    if (checkDueAt_ && *checkDueAt_ <= now) {
        CheckNow();  // which also writes a held settings entry that is due
    } else if (entryPace_.DueInMs(now) == std::uint64_t{0}) {
        OnSettingsEntryDue();
    }
    ReportQuits();
}

void Guard::ArmCheck(std::uint32_t delayMs) {
    nextCheckMs_ = delayMs;
    // The timer repeats at its interval: only a new interval needs a call, which keeps
    // an idle check a minute down to the one wake-up.
    if (delayMs == timerPeriodMs_) {
        return;
    }
    // A few milliseconds either way cost the user nothing; the system may merge the
    // wake-up with others.
    constexpr ULONG kToleranceMs = 20;
    LARGE_INTEGER due{};
    due.QuadPart = -10'000LL * delayMs;  // relative, in 100 ns
    if (Api().SetWaitableTimerEx(checkTimer_.Get(), &due, static_cast<LONG>(delayMs), nullptr,
                                 nullptr, nullptr, kToleranceMs)) {
        timerPeriodMs_ = delayMs;
        checkDueAt_.reset();
        return;
    }
    // The loop's own wait brings the check instead, and the next check asks again.
    const CallFailure failure = LastFailureOf("SetWaitableTimerEx");
    timerPeriodMs_ = 0;
    (void)::CancelWaitableTimer(checkTimer_.Get());
    checkDueAt_ = services_.clock.NowMilliseconds() + delayMs;
    WriteOnce(checkTimerWritten_, CheckTimerFailedText(failure), kEventTimerFailed);
}

void Guard::OnTimerFailed(const CallFailure& failure) {
    WriteOnce(flashTimerWritten_, FlashTimerFailedText(failure), kEventTimerFailed);
}

void Guard::CheckNow() {
    TakeLookupAnswers();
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
    ArmCheck(delay);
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
    // A held settings entry that is due by now.
    if (entryPace_.DueInMs(services_.clock.NowMilliseconds()) == std::uint64_t{0}) {
        OnSettingsEntryDue();
    }
    // What the check changed goes to the window's thread, which the check does not wait
    // for; a warning it still has not shown is an entry, and the count goes on.
    handover_.Publish();
    if (const auto late = handover_.TakeLate()) {
        services_.eventLog.WriteEventLogEntry(WarningLateText(*late), kEntryWarning,
                                              kEventWarningLate);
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
