#include "GuardService.h"

#include "CheckCommand.h"
#include "StatusPipe.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <vector>

#include "common/BuildText.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "entries/GuardTexts.h"
#include "startup/ExitCodes.h"
#include "ServiceConfig.h"
#include "service/AdministeredSettings.h"
#include "service/CleanupTexts.h"
#include "service/GuardIntegrity.h"
#include "service/ServiceEntries.h"
#include "service/ServiceTexts.h"
#include "common/SessionList.h"
#include "settings/StoredSettings.h"

// After <windows.h>, which it relies on.
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {

// A policy key's values as the service reads them: the computer's (no SID) or a user's.
class PolicyValues final : public StoredValueReader {
public:
    PolicyValues(ServiceSystem& system, std::vector<std::uint8_t> userSid)
        : system_(system), userSid_(std::move(userSid)) {}
    std::string ReadValue(std::string_view valueName) override {
        return system_.ReadPolicyValue(userSid_, valueName);
    }

private:
    ServiceSystem& system_;
    std::vector<std::uint8_t> userSid_;
};

class NoValues final : public StoredValueReader {
public:
    std::string ReadValue(std::string_view) override { return {}; }
};

// The local date and time a process started, "2027-01-03 05:12:40"; "" when not known.
std::string ProcessStartText(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user) ||
        !::FileTimeToLocalFileTime(&created, &local) || !::FileTimeToSystemTime(&local, &time)) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace

namespace {

ServiceTime Now() { return static_cast<ServiceTime>(::GetTickCount64()); }

std::wstring DirectoryOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::optional<ServiceTime> Earlier(std::optional<ServiceTime> a, std::optional<ServiceTime> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

GuardService::GuardService(ServiceSystem& system, std::wstring guardPath, std::wstring options,
                           KeeperTimings timings, CleanupTimings cleanupTimings)
    : system_(system),
      guardPath_(std::move(guardPath)),
      directory_(DirectoryOf(guardPath_)),
      commandLine_(ToWide(GuardCommandLine(FromWide(guardPath_), FromWide(options)))),
      timings_(timings),
      cleanupTimings_(cleanupTimings),
      keeper_(timings_) {
    // Before the handler is registered: it may be called as soon as it is.
    stopEvent_ = UniqueKernelHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    sessionEvent_ = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!stopEvent_ || !sessionEvent_) eventError_ = ::GetLastError();
}

DWORD WINAPI GuardService::Handler(DWORD control, DWORD eventType, void* eventData,
                                   void* context) {
    return static_cast<GuardService*>(context)->HandleControl(control, eventType, eventData);
}

DWORD GuardService::HandleControl(DWORD control, DWORD eventType, const void* eventData) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            SetStatus(SERVICE_STOP_PENDING, NO_ERROR, 5000);
            Stop();
            return NO_ERROR;
        case SERVICE_CONTROL_SESSIONCHANGE:
            if (eventData != nullptr) {
                const auto* notification = static_cast<const WTSSESSION_NOTIFICATION*>(eventData);
                PostSessionChange(eventType, notification->dwSessionId);
            }
            return NO_ERROR;
        case SERVICE_CONTROL_POWEREVENT:
            if (eventType == PBT_APMRESUMEAUTOMATIC) PostResume();
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void GuardService::PostSessionChange(DWORD eventType, DWORD sessionId) {
    {
        const std::lock_guard lock(changesMutex_);
        changes_.emplace_back(eventType, sessionId);
    }
    ::SetEvent(sessionEvent_.Get());
}

void GuardService::PostResume() {
    {
        const std::lock_guard lock(changesMutex_);
        resumed_ = true;
    }
    ::SetEvent(sessionEvent_.Get());
}

void GuardService::Stop() { ::SetEvent(stopEvent_.Get()); }

void GuardService::SetStatus(DWORD state, DWORD exitCode, DWORD waitHint) {
    if (status_ == nullptr) return;  // serving without the service control manager
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING
                                    ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN |
                                          SERVICE_ACCEPT_SESSIONCHANGE | SERVICE_ACCEPT_POWEREVENT
                                    : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwWaitHint = waitHint;
    status.dwCheckPoint =
        (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : ++checkPoint_;
    ::SetServiceStatus(status_, &status);
}

void GuardService::Write(const std::string& text, std::int32_t type, std::int32_t id) {
    system_.WriteEntry(text, type, id, {});
}

// An entry about a session, as the session's user: Event Viewer's User column then
// names whose session it was.
void GuardService::WriteFor(std::uint32_t sessionId, const std::string& text, std::int32_t type,
                            std::int32_t id) {
    system_.WriteEntry(text, type, id, system_.SessionUserSid(sessionId));
}

// Whether the guard of the session can have run the action "nothing": not when computer
// policy, or the user's policy, sets another action.
bool GuardService::NothingPossibleFor(std::uint32_t sessionId) {
    const std::string computer = system_.ReadPolicyValue({}, "TimeOutAction");
    const std::vector<std::uint8_t> sid = system_.SessionUserSid(sessionId);
    const std::string user = sid.empty() ? std::string() : system_.ReadPolicyValue(sid, "TimeOutAction");
    return NothingActionPossible(computer, user);
}

DWORD GuardService::Fail(const char* step, DWORD error) {
    Write(ServiceFailedText(step, error, SystemMessage(error)), kEntryError, kEventServiceFailed);
    return error;
}

DWORD GuardService::Run() {
    status_ = ::RegisterServiceCtrlHandlerExW(ToWide(kServiceName).c_str(), &Handler, this);
    if (status_ == nullptr) {
        return Fail("RegisterServiceCtrlHandlerExW", ::GetLastError());
    }
    SetStatus(SERVICE_START_PENDING, NO_ERROR, 3000);
    // Its own configuration, which only a service registered with the service control
    // manager has.
    std::vector<ConfigShortfall> shortfalls;
    for (const ServiceConfigFailure& failure : HardenServiceConfig(ToWide(kServiceName))) {
        shortfalls.push_back({failure.what, failure.error, SystemMessage(failure.error)});
    }
    if (!shortfalls.empty()) {
        Write(ServiceConfigWeakenedText(shortfalls), kEntryWarning, kEventServiceConfigWeakened);
    }
    const DWORD result = Serve();
    SetStatus(SERVICE_STOPPED, result);
    return result;
}

DWORD GuardService::Serve() {
    if (eventError_ != NO_ERROR) return Fail("CreateEventW", eventError_);
    if (const auto failure = ends_.Start()) return Fail(failure->call.c_str(), failure->error);
    SetStatus(SERVICE_RUNNING);
    Write(ServiceStartedText(FromWide(commandLine_), BuildText()), kEntryInformation, kEventServiceStarted);

    const ServiceTime start = Now();
    cleanup_.emplace(system_, start, cleanupTimings_);
    const SessionList found = system_.ListSessions();
    cleanup_->Start(start, found);
    // The computer policy's values of the service take effect within a few seconds of a
    // change; without the watch they do at the next start.
    SettingsWatch policyWatch({WatchedKey{HKEY_LOCAL_MACHINE, std::string(kPolicySubkey)}},
                              [this] { cleanup_->PolicyChanged(Now()); });
    if (const auto failure = policyWatch.Start()) {
        Write(PolicyUnwatchedByServiceText(*failure), kEntryWarning, kEventServiceSettingsWarning);
    }
    // Administrators' `status` asks through it; a failure costs only the view.
    StatusPipe statusPipe;
    if (const auto failure = statusPipe.Start()) {
        Write(StatusUnservedText(*failure), kEntryWarning, kEventStatusUnserved);
    }
    // Under Wine the list is empty; the console session stands in for it.
    GuardListedSessions(found, start);

    DWORD result = NO_ERROR;
    while (true) {
        // After a list that failed: the sessions that no notification names yet.
        if (keeper_.ListDue(Now())) GuardListedSessions(system_.ListSessions(), Now());
        LookAtGuards(Now());
        StandInForGuards(Now());
        StartDueGuards(Now());
        cleanup_->Check(Now(), !guards_.empty() || keeper_.KeepsAnySession());

        std::vector<HANDLE> handles = {stopEvent_.Get(), sessionEvent_.Get(), ends_.Event()};
        // An index no wait returns stands for a handle that is not waited on.
        constexpr DWORD kNotWaited = MAXIMUM_WAIT_OBJECTS;
        const DWORD statusIndex =
            statusPipe.Event() ? static_cast<DWORD>(handles.size()) : kNotWaited;
        if (statusPipe.Event()) handles.push_back(statusPipe.Event());
        // The watch's keys follow; a key without an event (the watch did not start) has none.
        const auto firstWatchIndex = static_cast<DWORD>(handles.size());
        std::vector<LoopWaiter*> watchOwners;
        for (LoopWaiter* waiter : policyWatch.Waiters()) {
            if (waiter->Handle() == nullptr) continue;
            handles.push_back(waiter->Handle());
            watchOwners.push_back(waiter);
        }
        const auto count = static_cast<DWORD>(handles.size());
        const ServiceTime now = Now();
        std::optional<ServiceTime> next =
            Earlier(keeper_.TimeUntilNextDue(now), cleanup_->TimeUntilNext(now));
        for (LoopWaiter* waiter : policyWatch.Waiters()) {
            if (const auto settle = waiter->TimeoutMs()) {
                next = Earlier(next, static_cast<ServiceTime>(*settle));
            }
        }
        const DWORD timeout =
            next ? static_cast<DWORD>(std::clamp<ServiceTime>(*next, 0, 0x7FFFFFFF)) : INFINITE;

        const DWORD woke = ::WaitForMultipleObjects(count, handles.data(), FALSE, timeout);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_FAILED) {
            result = Fail("WaitForMultipleObjects", ::GetLastError());
            break;
        }
        if (woke == WAIT_OBJECT_0 + 1) TakeSessionChanges(Now());
        if (woke == WAIT_OBJECT_0 + 2) TakeGuardEnds(Now());
        if (woke >= WAIT_OBJECT_0 + firstWatchIndex && woke < WAIT_OBJECT_0 + count) {
            watchOwners[woke - WAIT_OBJECT_0 - firstWatchIndex]->OnSignalled();
        }
        if (woke == WAIT_OBJECT_0 + statusIndex) {
            const ServiceStatus status = StatusNow(Now());
            statusPipe.Answer(StatusText(status), StatusJson(status), ServiceViewLines(status));
        }
        for (LoopWaiter* waiter : policyWatch.Waiters()) {
            if (waiter->TimeoutMs() == std::optional<DWORD>(0)) waiter->OnTimeout();
        }
        // WAIT_TIMEOUT: a list of the sessions, a start, a look for a sign of life, a summary
        // or a clean-up is due; the loop's top takes it.
    }
    const std::size_t ended = EndAllGuards();
    Write(ServiceStoppingText(ended), kEntryInformation, kEventServiceStopping);
    cleanup_.reset();
    return result;
}

void GuardService::GuardListedSessions(const SessionList& list, ServiceTime now) {
    WriteNotes(keeper_.SessionsListed(list, system_.ConsoleSessionId(), now),
               list.listed ? std::string() : SystemMessage(list.error));
}

void GuardService::TakeSessionChanges(ServiceTime now) {
    std::vector<std::pair<DWORD, DWORD>> changes;
    bool resumed = false;
    {
        const std::lock_guard lock(changesMutex_);
        changes.swap(changes_);
        std::swap(resumed, resumed_);
    }
    if (resumed) cleanup_->Resumed(now);
    for (const auto& [eventType, sessionId] : changes) {
        switch (MeaningOfSessionChange(eventType)) {
            case SessionChange::kLoggedOn:
                keeper_.SessionLoggedOn(sessionId, now);
                break;
            case SessionChange::kNeedsGuard:
                keeper_.SessionNeedsGuard(sessionId, now);
                break;
            case SessionChange::kEnded:
                // The session's guard ends with it; its end is no reason to restart.
                WriteNotes(keeper_.SessionEnded(sessionId, now));
                ForgetGuard(sessionId);
                users_.erase(sessionId);
                break;
            case SessionChange::kNone:
                break;
        }
        cleanup_->SessionChanged(eventType, sessionId, now);
    }
}

void GuardService::TakeGuardEnds(ServiceTime now) {
    for (const GuardEnds::Ended& end : ends_.TakeEnded()) {
        const auto found = guards_.find(end.sessionId);
        // An end of a guard already forgotten, or of one that a new guard replaced.
        if (found == guards_.end() || !found->second.watch ||
            found->second.watch->Serial() != end.serial) {
            continue;
        }
        OnGuardEnded(end.sessionId, now);
    }
}

void GuardService::ForgetGuard(std::uint32_t sessionId) {
    guards_.erase(sessionId);
    guardCount_ = guards_.size();
}

void GuardService::WriteNotes(const std::vector<KeeperNote>& notes, std::string_view errorText) {
    for (const KeeperNote& note : notes) {
        if (note.kind == NoteKind::kSessionsUnlisted) {
            // About the machine, not one session: written as the service.
            const ServiceEntry entry = ServiceEntryFor(note, {}, timings_, errorText);
            Write(entry.text, entry.entryType, entry.eventId);
            continue;
        }
        auto user = users_.find(note.sessionId);
        if (user == users_.end()) {
            user = users_.emplace(note.sessionId, system_.SessionUserName(note.sessionId)).first;
        }
        const ServiceEntry entry = ServiceEntryFor(note, user->second, timings_, errorText);
        WriteFor(note.sessionId, entry.text, entry.entryType, entry.eventId);
    }
}

void GuardService::StartDueGuards(ServiceTime now) {
    for (const StartRequest& request : keeper_.TakeDueStarts(now)) {
        users_[request.sessionId] = system_.SessionUserName(request.sessionId);
        // Read only while no guard of the logon has reported.
        if (keeper_.NeedsFallback(request.sessionId)) {
            keeper_.SetFallback(request.sessionId, AdministeredFallback(request.sessionId));
        }
        GuardChannel channel;
        channel.longestWaitMs = static_cast<std::uint32_t>(timings_.longestWait);
        if (request.guardedSince) {
            channel.guardedSince = static_cast<std::uint64_t>(*request.guardedSince);
        }
        channel.quiet = request.quiet;
        channel.carried = request.carried;
        GuardStart start =
            system_.StartGuard(request.sessionId, guardPath_, commandLine_, directory_, channel);
        if (start.outcome == StartOutcome::kStarted && start.integrityStep &&
            !integrityKeptWritten_) {
            // The same for every guard of this run: one entry.
            integrityKeptWritten_ = true;
            Write(GuardIntegrityKeptText({start.integrityStep, start.integrityError,
                                          SystemMessage(start.integrityError)}),
                  kEntryWarning, kEventGuardIntegrityKept);
        }
        if (start.outcome == StartOutcome::kStarted) {
            std::optional<CallFailure> failure;
            std::unique_ptr<GuardWatch> watch =
                ends_.Watch(request.sessionId, start.process.Get(), failure);
            if (!watch) {
                // A guard whose end nobody would see is no guard: end it and try again.
                system_.EndGuard(start.process.Get(), kExitCodeEndedByService);
                start.outcome = StartOutcome::kFailed;
                start.failedStep = "RegisterWaitForSingleObject";
                start.error = failure->error;
            } else {
                guards_.erase(request.sessionId);
                guards_[request.sessionId] =
                    Guard{std::move(start.process), std::move(start.lifeEvent),
                          std::move(start.report), start.processId, std::move(watch)};
                guardCount_ = guards_.size();
            }
        }
        StartResult result;
        result.outcome = start.outcome;
        result.processId = start.processId;
        result.failedStep = start.failedStep;
        result.error = start.error;
        if (start.outcome == StartOutcome::kNoUser) {
            result.sessionState = system_.SessionStateOf(request.sessionId);
        }
        WriteNotes(keeper_.StartDone(request.sessionId, result, now),
                   start.outcome == StartOutcome::kStarted ? std::string()
                                                           : SystemMessage(start.error));
    }
}

void GuardService::OnGuardEnded(std::uint32_t sessionId, ServiceTime now) {
    const auto found = guards_.find(sessionId);
    if (found == guards_.end()) return;
    const std::uint32_t exitCode = system_.GuardExitCode(found->second.process.Get());
    // Its last report goes to the next guard.
    ReadReport(sessionId, found->second, now);
    ForgetGuard(sessionId);
    const bool nothingPossible =
        exitCode != kExitCodeEndedByAction || NothingPossibleFor(sessionId);
    WriteNotes(keeper_.GuardEnded(sessionId, exitCode, now, nothingPossible));
}

void GuardService::ReadReport(std::uint32_t sessionId, const Guard& guard, ServiceTime now) {
    if (const auto report = system_.ReadGuardReport(sessionId, guard.report.Get())) {
        keeper_.Reported(sessionId, *report, now);
    }
}

void GuardService::LookAtGuards(ServiceTime now) {
    for (const std::uint32_t sessionId : keeper_.SignsDue(now)) {
        const auto found = guards_.find(sessionId);
        if (found == guards_.end()) continue;
        ReadReport(sessionId, found->second, now);
        bool silent = keeper_.CheckLooked(sessionId, now);
        if (!silent && keeper_.SignLookDue(sessionId, now)) {
            const bool gaveSign = system_.TakeSignOfLife(found->second.lifeEvent.Get());
            silent = keeper_.SignLooked(sessionId, gaveSign, now);
        }
        if (silent) EndSilentGuard(sessionId, now);
    }
    // Silent guards that could not be ended, or whose end has not come.
    for (const std::uint32_t sessionId : keeper_.EndsDue(now)) EndSilentGuard(sessionId, now);
    WriteNotes(keeper_.TakeDueSummaries(now));
}

void GuardService::StandInForGuards(ServiceTime now) {
    for (const StandInRequest& request : keeper_.TakeDueStandIns(now)) {
        // An action that policy sets is the one the service runs, whatever a guard reported.
        const std::vector<std::uint8_t> sid = system_.SessionUserSid(request.sessionId);
        StandInRequest made = request;
        made.action = StandInAction(
            request.action, system_.ReadPolicyValue({}, "TimeOutAction"),
            sid.empty() ? std::string() : system_.ReadPolicyValue(sid, "TimeOutAction"));
        const StandInDecision decision =
            StandInFor(made.action, made.sessionId, system_.ListSessions());
        std::optional<CallFailure> failure;
        switch (decision.call) {
            case StandInCall::kDisconnect:
                failure = system_.DisconnectSession(made.sessionId);
                break;
            case StandInCall::kLogOff:
                failure = system_.LogOffSession(made.sessionId);
                break;
            case StandInCall::kReboot:
            case StandInCall::kShutDown:
                failure = system_.ShutDown(decision.call == StandInCall::kReboot);
                break;
            case StandInCall::kNone:
                break;
        }
        WriteNotes(keeper_.StandInDone(made, decision.call, decision.reason, failure, now),
                   failure ? SystemMessage(failure->error) : std::string());
    }
}

void GuardService::EndSilentGuard(std::uint32_t sessionId, ServiceTime now) {
    const auto found = guards_.find(sessionId);
    if (found == guards_.end()) return;
    // Its end arrives through the wait on its process, and a new guard follows. A refusal
    // is written and the keeper has it tried again.
    const std::optional<CallFailure> failure =
        system_.EndGuard(found->second.process.Get(), kExitCodeNoSignOfLife);
    WriteNotes(keeper_.EndTried(sessionId, !failure, failure ? failure->call : std::string(),
                                failure ? failure->error : 0, now),
               failure ? failure->message : std::string());
}

std::size_t GuardService::EndAllGuards() {
    // The guards belong to the service: stopping it (by an administrator, or to replace
    // the files in an upgrade) ends them, and the next start of the service starts new ones.
    std::size_t ended = 0;
    for (auto& [sessionId, guard] : guards_) {
        guard.watch.reset();  // their ends are no news now
        if (!system_.EndGuard(guard.process.Get(), kExitCodeEndedByService)) ++ended;
    }
    guards_.clear();
    guardCount_ = 0;
    return ended;
}

FallbackSettings GuardService::AdministeredFallback(std::uint32_t sessionId) {
    const std::vector<std::uint8_t> sid = system_.SessionUserSid(sessionId);
    PolicyValues computerPolicy(system_, {});
    PolicyValues userPolicy(system_, sid);
    NoValues noUserPolicy;
    StoredValueReader& user = sid.empty() ? static_cast<StoredValueReader&>(noUserPolicy)
                                          : static_cast<StoredValueReader&>(userPolicy);
    return FallbackOf(AdministeredSettings(ArgumentsAfterProgram(FromWide(commandLine_)), user,
                                           computerPolicy));
}

ServiceStatus GuardService::StatusNow(ServiceTime now) {
    ServiceStatus status;
    status.version = OwnFileVersion();
    status.serviceProcessId = ::GetCurrentProcessId();
    // The reports as the guards last wrote them, not as the last look read them.
    for (const auto& [sessionId, guard] : guards_) ReadReport(sessionId, guard, now);
    for (const KeptSession& kept : keeper_.Kept(now)) {
        SessionStatus shown = StatusOfKept(kept, now);
        if (const auto user = users_.find(kept.sessionId); user != users_.end()) {
            shown.user = user->second;
        }
        if (const auto state = system_.SessionStateOf(kept.sessionId).state) {
            shown.state = std::string(SessionStateWord(*state));
        }
        if (const auto guard = guards_.find(kept.sessionId); guard != guards_.end()) {
            shown.guardProcessId = guard->second.processId;
            shown.guardStarted = ProcessStartText(guard->second.process.Get());
        }
        status.sessions.push_back(std::move(shown));
    }
    return status;
}

}  // namespace dozewarden::win32
