#include "GuardService.h"

#include "CheckCommand.h"

#include <cstdio>
#include <vector>

#include "common/BuildText.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "ServiceConfig.h"
#include "service/ServiceTexts.h"
#include "session/SessionChangeCodes.h"
#include "settings/StoredSettings.h"

// After <windows.h>, which it relies on.
#include <wtsapi32.h>

namespace dozewarden::win32 {

// The core's names of the session-change codes are Windows' own.
static_assert(CodeNumber(SessionChangeCode::kConsoleConnect) == WTS_CONSOLE_CONNECT);
static_assert(CodeNumber(SessionChangeCode::kConsoleDisconnect) == WTS_CONSOLE_DISCONNECT);
static_assert(CodeNumber(SessionChangeCode::kRemoteConnect) == WTS_REMOTE_CONNECT);
static_assert(CodeNumber(SessionChangeCode::kRemoteDisconnect) == WTS_REMOTE_DISCONNECT);
static_assert(CodeNumber(SessionChangeCode::kLogon) == WTS_SESSION_LOGON);
static_assert(CodeNumber(SessionChangeCode::kLogoff) == WTS_SESSION_LOGOFF);
static_assert(CodeNumber(SessionChangeCode::kLock) == WTS_SESSION_LOCK);
static_assert(CodeNumber(SessionChangeCode::kUnlock) == WTS_SESSION_UNLOCK);
static_assert(CodeNumber(SessionChangeCode::kRemoteControl) == WTS_SESSION_REMOTE_CONTROL);

namespace {

ServiceTime Now() { return static_cast<ServiceTime>(::GetTickCount64()); }

std::wstring DirectoryOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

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

ServiceGuards::ServiceGuards(ServiceSystem& system, GuardEnds& ends, std::wstring guardPath,
                             std::wstring commandLine)
    : system_(system),
      ends_(ends),
      guardPath_(std::move(guardPath)),
      directory_(DirectoryOf(guardPath_)),
      commandLine_(std::move(commandLine)) {}

const ServiceGuards::Guard* ServiceGuards::Find(GuardId guard) const {
    const auto found = guards_.find(guard);
    return found == guards_.end() ? nullptr : &found->second;
}

std::optional<GuardId> ServiceGuards::GuardOf(const GuardEnds::Ended& end) const {
    for (const auto& [id, guard] : guards_) {
        if (guard.sessionId == end.sessionId && guard.watch &&
            guard.watch->Serial() == end.serial) {
            return id;
        }
    }
    return std::nullopt;
}

GuardLaunch ServiceGuards::StartGuard(std::uint32_t sessionId, const GuardChannel& channel) {
    GuardStart start = system_.StartGuard(sessionId, guardPath_, commandLine_, directory_, channel);
    GuardLaunch launch;
    launch.outcome = start.outcome;
    launch.processId = start.processId;
    launch.failedStep = start.failedStep;
    launch.error = start.error;
    if (start.outcome != StartOutcome::kStarted) return launch;
    if (start.integrityStep) {
        launch.integrityStep = start.integrityStep;
        launch.integrityError = start.integrityError;
    }
    if (start.environmentStep) {
        launch.environmentStep = start.environmentStep;
        launch.environmentError = start.environmentError;
    }
    std::optional<CallFailure> failure;
    std::unique_ptr<GuardWatch> watch = ends_.Watch(sessionId, start.process.Get(), failure);
    if (!watch) {
        launch.unwatched =
            failure.value_or(CallFailure{"RegisterWaitForSingleObject", 0, std::string()});
    }
    launch.guard = nextId_++;
    guards_.emplace(launch.guard, Guard{sessionId, std::move(start.process),
                                        std::move(start.lifeEvent), std::move(start.report),
                                        std::move(watch)});
    return launch;
}

std::optional<GuardReport> ServiceGuards::ReadGuardReport(GuardId guard) {
    const Guard* found = Find(guard);
    if (found == nullptr) return std::nullopt;
    return system_.ReadGuardReport(found->sessionId, found->report.Get());
}

bool ServiceGuards::TakeSignOfLife(GuardId guard) {
    const Guard* found = Find(guard);
    return found != nullptr && system_.TakeSignOfLife(found->lifeEvent.Get());
}

std::uint32_t ServiceGuards::GuardExitCode(GuardId guard) {
    const Guard* found = Find(guard);
    return found == nullptr ? 0 : system_.GuardExitCode(found->process.Get());
}

std::optional<CallFailure> ServiceGuards::EndGuard(GuardId guard, std::uint32_t exitCode) {
    const Guard* found = Find(guard);
    if (found == nullptr) return std::nullopt;  // let go of: nothing to end
    return system_.EndGuard(found->process.Get(), exitCode);
}

void ServiceGuards::ForgetGuard(GuardId guard) { guards_.erase(guard); }

std::string ServiceGuards::GuardStartTime(GuardId guard) {
    const Guard* found = Find(guard);
    return found == nullptr ? std::string() : ProcessStartText(found->process.Get());
}

std::string ServiceGuards::ErrorText(std::uint32_t error) { return SystemMessage(error); }

GuardService::GuardService(ServiceSystem& system, std::wstring guardPath, std::wstring options,
                           KeeperTimings timings, CleanupTimings cleanupTimings)
    : guards_(system, ends_, guardPath,
              ToWide(GuardCommandLine(FromWide(guardPath), FromWide(options)))),
      loop_(guards_, GuardCommandLine(FromWide(guardPath), FromWide(options)), timings,
            cleanupTimings) {
    // Before the handler is registered: it may be called as soon as it is.
    stopEvent_ = UniqueKernelHandle(ServiceCalls().CreateEventW(nullptr, TRUE, FALSE, nullptr));
    sessionEvent_ =
        UniqueKernelHandle(ServiceCalls().CreateEventW(nullptr, FALSE, FALSE, nullptr));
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
    if (ServiceCalls().SetServiceStatus(status_, &status)) return;
    // Called on the handler's thread too; one entry per run.
    const DWORD error = ::GetLastError();
    if (statusUnsetWritten_.exchange(true)) return;
    const char* const name = state == SERVICE_RUNNING        ? "running"
                             : state == SERVICE_STOP_PENDING ? "stopping"
                             : state == SERVICE_STOPPED      ? "stopped"
                                                             : "starting";
    guards_.WriteEntry(ServiceStatusUnsetText(name, error, SystemMessage(error)), kEntryWarning,
                       kEventServiceStatusUnset, {});
}

DWORD GuardService::Fail(const char* step, DWORD error) {
    return loop_.Failed(FailureOf(step, error));
}

DWORD GuardService::Run() {
    status_ =
        ServiceCalls().RegisterServiceCtrlHandlerExW(ToWide(kServiceName).c_str(), &Handler, this);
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
        guards_.WriteEntry(ServiceConfigWeakenedText(shortfalls), kEntryWarning,
                           kEventServiceConfigWeakened, {});
    }
    const DWORD result = Serve();
    SetStatus(SERVICE_STOPPED, result);
    return result;
}

DWORD GuardService::Serve() {
    if (eventError_ != NO_ERROR) return Fail("CreateEventW", eventError_);
    if (const auto failure = ends_.Start()) return Fail(failure->call.c_str(), failure->error);
    SetStatus(SERVICE_RUNNING);
    // The computer policy's values of the service take effect within a few seconds of a
    // change.
    SettingsWatch policyWatch({WatchedKey{HKEY_LOCAL_MACHINE, std::string(kPolicySubkey)}},
                              [this] { loop_.PolicyChanged(Now()); });
    const std::optional<CallFailure> unwatched = policyWatch.Start();
    StatusPipe statusPipe;
    const std::optional<CallFailure> unserved = statusPipe.Start();
    loop_.Start(Now(), BuildText(), unwatched, unserved);
    const DWORD result = Pump(policyWatch.Waiters(), statusPipe);
    loop_.Stop();
    guardCount_ = 0;
    return result;
}

DWORD GuardService::Pump(std::span<LoopWaiter* const> watch, StatusPipe& statusPipe) {
    while (true) {
        std::vector<std::optional<ServiceTime>> dues = {loop_.Turn(Now())};
        guardCount_ = loop_.GuardCount();

        std::vector<HANDLE> handles = {stopEvent_.Get(), sessionEvent_.Get(), ends_.Event()};
        // A waiter with moments only has no object.
        std::vector<LoopWaiter*> owners;
        for (LoopWaiter* waiter : watch) {
            if (const auto due = waiter->TimeoutMs()) dues.emplace_back(*due);
            if (waiter->Handle() == nullptr) continue;
            handles.push_back(waiter->Handle());
            owners.push_back(waiter);
        }
        const auto firstOwner = static_cast<DWORD>(handles.size() - owners.size());
        // An index no wait returns stands for a pipe that is not waited on.
        DWORD statusIndex = MAXIMUM_WAIT_OBJECTS;
        if (statusPipe.Event()) {
            statusIndex = static_cast<DWORD>(handles.size());
            handles.push_back(statusPipe.Event());
        }
        const std::optional<std::uint32_t> wait = NextWaitMs(dues);
        const DWORD woke = ServiceCalls().WaitForMultipleObjects(
            static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait ? *wait : INFINITE);
        if (woke == WAIT_OBJECT_0) return NO_ERROR;
        if (woke == WAIT_FAILED) return Fail("WaitForMultipleObjects", ::GetLastError());
        if (woke == WAIT_OBJECT_0 + 1) TakeSessionChanges();
        if (woke == WAIT_OBJECT_0 + 2) TakeGuardEnds();
        if (woke >= WAIT_OBJECT_0 + firstOwner && woke < WAIT_OBJECT_0 + firstOwner + owners.size()) {
            owners[woke - WAIT_OBJECT_0 - firstOwner]->OnSignalled();
        }
        if (woke == WAIT_OBJECT_0 + statusIndex) {
            ServiceStatus status = loop_.Status(Now());
            status.version = OwnFileVersion();
            status.serviceProcessId = ::GetCurrentProcessId();
            // A pipe that can take no further client is given up: no longer waited on.
            if (const auto lost = statusPipe.Answer(StatusText(status), StatusJson(status),
                                                    ServiceViewLines(status))) {
                loop_.StatusLost(*lost);
            }
        }
        for (LoopWaiter* waiter : watch) {
            if (waiter->TimeoutMs() == std::optional<DWORD>(0)) waiter->OnTimeout();
        }
        // WAIT_TIMEOUT: something of the loop's is due; its next turn takes it.
    }
}

void GuardService::TakeSessionChanges() {
    std::vector<std::pair<DWORD, DWORD>> changes;
    bool resumed = false;
    {
        const std::lock_guard lock(changesMutex_);
        changes.swap(changes_);
        std::swap(resumed, resumed_);
    }
    if (resumed) loop_.Resumed(Now());
    for (const auto& [eventType, sessionId] : changes) {
        loop_.SessionChanged(eventType, sessionId, Now());
    }
}

void GuardService::TakeGuardEnds() {
    for (const GuardEnds::Ended& end : ends_.TakeEnded()) {
        if (const auto guard = guards_.GuardOf(end)) loop_.GuardEnded(end.sessionId, *guard, Now());
    }
}

}  // namespace dozewarden::win32
