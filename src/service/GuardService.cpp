#include "GuardService.h"

#include <algorithm>
#include <array>
#include <vector>

#include "GuardStarter.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "eventlog/EventLog.h"
#include "eventlog/EventLogWriter.h"
#include "startup/ExitCodes.h"
#include "service/ServiceTexts.h"
#include "session/SessionList.h"
#include "settings/RegistryReader.h"
#include "settings/StoredSettings.h"

// After <windows.h>, which it relies on.
#include <sddl.h>
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {


// The stop event, the session-change event, then one handle per guard.
constexpr DWORD kFixedHandles = 2;
constexpr DWORD kMaxGuards = MAXIMUM_WAIT_OBJECTS - kFixedHandles;

ServiceTime Now() { return static_cast<ServiceTime>(::GetTickCount64()); }

// An entry of the service itself, as the system.
void Write(const std::string& text, std::int32_t type, std::int32_t id) {
    WriteEventLogEntry(text, type, id);
}

// An entry about a session, as the session's user: Event Viewer's User column then
// names whose session it was.
void WriteFor(std::uint32_t sessionId, const std::string& text, std::int32_t type,
              std::int32_t id) {
    WriteEventLogEntry(text, type, id, SessionUserSid(sessionId));
}

inline void FreeLocalText(wchar_t* text) { ::LocalFree(text); }

// The session user's policy key under HKEY_USERS (the user's hive is loaded while the
// user is logged on); "" when the user's SID cannot be had.
std::string UserPolicySubkey(std::uint32_t sessionId) {
    std::vector<std::uint8_t> sid = SessionUserSid(sessionId);
    if (sid.empty()) return {};
    UniqueHandle<wchar_t*, FreeLocalText> text;
    if (!::ConvertSidToStringSidW(static_cast<PSID>(sid.data()), text.Put())) return {};
    return FromWide(text.Get()) + "\\" + std::string(kPolicySubkey);
}

// Whether the guard of the session can have run the action "nothing": not when computer
// policy, or the user's policy, sets another action.
bool NothingPossibleFor(std::uint32_t sessionId) {
    const std::string computer =
        ReadRegistryValue(HKEY_LOCAL_MACHINE, kPolicySubkey, "TimeOutAction").text;
    const std::string userKey = UserPolicySubkey(sessionId);
    const std::string user =
        userKey.empty() ? std::string() : ReadRegistryValue(HKEY_USERS, userKey, "TimeOutAction").text;
    return NothingActionPossible(computer, user);
}

std::wstring DirectoryOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

GuardService::GuardService(std::wstring guardPath, std::wstring options)
    : guardPath_(std::move(guardPath)),
      directory_(DirectoryOf(guardPath_)),
      commandLine_(ToWide(GuardCommandLine(FromWide(guardPath_), FromWide(options)))),
      keeper_(timings_) {}

DWORD WINAPI GuardService::Handler(DWORD control, DWORD eventType, void* eventData,
                                   void* context) {
    return static_cast<GuardService*>(context)->HandleControl(control, eventType, eventData);
}

DWORD GuardService::HandleControl(DWORD control, DWORD eventType, const void* eventData) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            SetStatus(SERVICE_STOP_PENDING, NO_ERROR, 5000);
            ::SetEvent(stopEvent_.Get());
            return NO_ERROR;
        case SERVICE_CONTROL_SESSIONCHANGE:
            if (eventData != nullptr) {
                const auto* notification = static_cast<const WTSSESSION_NOTIFICATION*>(eventData);
                const std::lock_guard lock(changesMutex_);
                changes_.emplace_back(eventType, notification->dwSessionId);
            }
            ::SetEvent(sessionEvent_.Get());
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void GuardService::SetStatus(DWORD state, DWORD exitCode, DWORD waitHint) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        state == SERVICE_RUNNING
            ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE
            : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwWaitHint = waitHint;
    status.dwCheckPoint =
        (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : ++checkPoint_;
    ::SetServiceStatus(status_, &status);
}

DWORD GuardService::Fail(const char* step, DWORD error) {
    Write(ServiceFailedText(step, error, SystemMessage(error)), kEntryError,
          kEventServiceFailed);
    return error;
}

DWORD GuardService::Run() {
    // The events first: the handler may be called as soon as it is registered.
    stopEvent_ = UniqueKernelHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    sessionEvent_ = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const DWORD eventError = (!stopEvent_ || !sessionEvent_) ? ::GetLastError() : NO_ERROR;
    status_ = ::RegisterServiceCtrlHandlerExW(ToWide(kServiceName).c_str(), &Handler, this);
    if (status_ == nullptr) {
        return Fail("RegisterServiceCtrlHandlerExW", ::GetLastError());
    }
    if (eventError != NO_ERROR) {
        const DWORD error = Fail("CreateEventW", eventError);
        SetStatus(SERVICE_STOPPED, error);
        return error;
    }
    SetStatus(SERVICE_START_PENDING, NO_ERROR, 3000);
    SetStatus(SERVICE_RUNNING);
    Write(ServiceStartedText(FromWide(commandLine_)), kEntryInformation, kEventServiceStarted);

    GuardFoundSessions(Now());
    DWORD result = NO_ERROR;
    while (true) {
        StartDueGuards(Now());

        std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> handles{};
        std::array<std::uint32_t, MAXIMUM_WAIT_OBJECTS> sessionOf{};
        handles[0] = stopEvent_.Get();
        handles[1] = sessionEvent_.Get();
        DWORD count = kFixedHandles;
        for (const auto& [sessionId, guard] : guards_) {
            if (count == MAXIMUM_WAIT_OBJECTS) break;  // more than kMaxGuards: see StartDueGuards
            sessionOf[count] = sessionId;
            handles[count++] = guard.process.Get();
        }
        const std::optional<ServiceTime> next = keeper_.TimeUntilNextStart(Now());
        const DWORD timeout =
            next ? static_cast<DWORD>(std::min<ServiceTime>(*next, 0x7FFFFFFF)) : INFINITE;

        const DWORD woke = ::WaitForMultipleObjects(count, handles.data(), FALSE, timeout);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_OBJECT_0 + 1) {
            TakeSessionChanges(Now());
        } else if (woke >= WAIT_OBJECT_0 + kFixedHandles && woke < WAIT_OBJECT_0 + count) {
            OnGuardEnded(sessionOf[woke - WAIT_OBJECT_0], Now());
        } else if (woke == WAIT_FAILED) {
            result = Fail("WaitForMultipleObjects", ::GetLastError());
            break;
        }
        // WAIT_TIMEOUT: a start is due; the loop's top takes it.
    }
    const std::size_t ended = EndAllGuards();
    Write(ServiceStoppingText(ended), kEntryInformation, kEventServiceStopping);
    SetStatus(SERVICE_STOPPED, result);
    return result;
}

void GuardService::GuardFoundSessions(ServiceTime now) {
    // Under Wine the list is empty; the console session stands in for it.
    for (const std::uint32_t sessionId :
         SessionsToGuard(ListSessions(), ::WTSGetActiveConsoleSessionId())) {
        keeper_.SessionLoggedOn(sessionId, now);
    }
}

void GuardService::TakeSessionChanges(ServiceTime now) {
    std::vector<std::pair<DWORD, DWORD>> changes;
    {
        const std::lock_guard lock(changesMutex_);
        changes.swap(changes_);
    }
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
                keeper_.SessionEnded(sessionId);
                guards_.erase(sessionId);
                ended_.erase(sessionId);
                break;
            case SessionChange::kNone:
                break;
        }
    }
}

void GuardService::StartDueGuards(ServiceTime now) {
    for (const StartRequest& request : keeper_.TakeDueStarts(now)) {
        const std::string user = SessionUserName(request.sessionId);
        if (guards_.size() >= kMaxGuards && !guards_.contains(request.sessionId)) {
            // One wait covers at most this many guards; more sessions wait for a free slot.
            if (keeper_.StartDone(request.sessionId, StartOutcome::kFailed, now)) {
                WriteFor(request.sessionId,
                         GuardStartFailedText(request.sessionId, user, "WaitForMultipleObjects",
                                           ERROR_TOO_MANY_POSTS, "too many sessions to watch"),
                      kEntryError, kEventGuardStartFailed);
            }
            continue;
        }
        GuardStart start =
            StartGuardInSession(request.sessionId, guardPath_, commandLine_, directory_);
        if (start.outcome == StartOutcome::kStarted) {
            if (request.reason == StartReason::kRestart) {
                const EndedGuard& last = ended_[request.sessionId];
                WriteFor(request.sessionId,
                         GuardRestartedText(request.sessionId, user, last.exitCode, last.ranFor,
                                            start.processId, last.forgedNothing),
                      kEntryWarning, kEventGuardRestarted);
            } else if (request.reason == StartReason::kNewSession) {
                WriteFor(request.sessionId,
                         GuardStartedText(request.sessionId, user, start.processId),
                      kEntryInformation, kEventGuardStarted);
            }
            ended_.erase(request.sessionId);
            guards_[request.sessionId] = Guard{std::move(start.process), start.processId};
        }
        if (keeper_.StartDone(request.sessionId, start.outcome, now)) {
            WriteFor(request.sessionId,
                     GuardStartFailedText(request.sessionId, user, start.failedStep, start.error,
                                       SystemMessage(start.error)),
                  kEntryError, kEventGuardStartFailed);
        }
    }
}

void GuardService::OnGuardEnded(std::uint32_t sessionId, ServiceTime now) {
    const auto found = guards_.find(sessionId);
    if (found == guards_.end()) return;
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(found->second.process.Get(), &exitCode)) {
        exitCode = ::GetLastError();
    }
    guards_.erase(found);
    const bool nothingPossible =
        exitCode != kExitCodeEndedByAction || NothingPossibleFor(sessionId);
    const ExitDecision decision = keeper_.GuardEnded(sessionId, exitCode, now, nothingPossible);
    if (!decision.report) return;
    const std::string user = SessionUserName(sessionId);
    switch (decision.verdict) {
        case ExitVerdict::kRestart:
        case ExitVerdict::kRestartSlowly:
            // The entry follows when the new guard has started.
            ended_[sessionId] = EndedGuard{exitCode, decision.ranFor, decision.forgedNothing};
            break;
        case ExitVerdict::kSlowedDown:
            ended_[sessionId] = EndedGuard{exitCode, decision.ranFor, decision.forgedNothing};
            WriteFor(sessionId, GuardSlowedDownText(sessionId, user, timings_), kEntryError,
                  kEventGuardSlowedDown);
            break;
        case ExitVerdict::kNotRestarted:
            WriteFor(sessionId, GuardNotRestartedText(sessionId, user, decision.ranFor),
                     kEntryInformation,
                  kEventGuardNotRestarted);
            break;
        case ExitVerdict::kOtherGuard:
            WriteFor(sessionId, OtherGuardText(sessionId, user, decision.restartAfter),
                     kEntryWarning,
                  kEventOtherGuard);
            break;
        case ExitVerdict::kUnknownSession:
            break;
    }
}

std::size_t GuardService::EndAllGuards() {
    // The guards belong to the service: stopping it (by an administrator, or to replace
    // the files in an upgrade) ends them, and the next start of the service starts new ones.
    std::size_t ended = 0;
    for (auto& [sessionId, guard] : guards_) {
        if (::TerminateProcess(guard.process.Get(), kExitCodeEndedByService)) ++ended;
    }
    guards_.clear();
    return ended;
}

}  // namespace dozewarden::win32
