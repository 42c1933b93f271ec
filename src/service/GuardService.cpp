#include "GuardService.h"

#include <algorithm>
#include <array>
#include <vector>

#include "GuardStarter.h"
#include "ServiceConfig.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "eventlog/EventLog.h"
#include "eventlog/EventLogWriter.h"
#include "service/ServiceEntries.h"
#include "service/ServiceTexts.h"
#include "session/SessionList.h"
#include "settings/RegistryReader.h"
#include "settings/StoredSettings.h"
#include "startup/ExitCodes.h"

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
    const std::string user = userKey.empty()
                                 ? std::string()
                                 : ReadRegistryValue(HKEY_USERS, userKey, "TimeOutAction").text;
    return NothingActionPossible(computer, user);
}

std::wstring DirectoryOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

GuardService::GuardService(std::wstring guardPath, std::wstring options, KeeperTimings timings)
    : guardPath_(std::move(guardPath)),
      directory_(DirectoryOf(guardPath_)),
      commandLine_(ToWide(GuardCommandLine(FromWide(guardPath_), FromWide(options)))),
      timings_(timings),
      keeper_(timings_) {}

DWORD WINAPI GuardService::Handler(DWORD control, DWORD eventType, void* eventData, void* context) {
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
    Write(ServiceFailedText(step, error, SystemMessage(error)), kEntryError, kEventServiceFailed);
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
    std::vector<ConfigShortfall> shortfalls;
    for (const ServiceConfigFailure& failure : HardenServiceConfig(ToWide(kServiceName))) {
        shortfalls.push_back({failure.what, failure.error, SystemMessage(failure.error)});
    }
    if (!shortfalls.empty()) {
        Write(ServiceConfigWeakenedText(shortfalls), kEntryWarning, kEventServiceConfigWeakened);
    }

    GuardFoundSessions(Now());
    DWORD result = NO_ERROR;
    while (true) {
        LookAtGuards(Now());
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
        const std::optional<ServiceTime> next = keeper_.TimeUntilNextDue(Now());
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
        // WAIT_TIMEOUT: a start, a look or a summary is due; the loop's top takes it.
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
                WriteNotes(keeper_.SessionEnded(sessionId, now));
                guards_.erase(sessionId);
                users_.erase(sessionId);
                break;
            case SessionChange::kNone:
                break;
        }
    }
}

void GuardService::WriteNotes(const std::vector<KeeperNote>& notes, std::string_view errorText) {
    for (const KeeperNote& note : notes) {
        auto user = users_.find(note.sessionId);
        if (user == users_.end()) {
            user = users_.emplace(note.sessionId, SessionUserName(note.sessionId)).first;
        }
        const ServiceEntry entry = ServiceEntryFor(note, user->second, timings_, errorText);
        WriteFor(note.sessionId, entry.text, entry.entryType, entry.eventId);
    }
}

void GuardService::StartDueGuards(ServiceTime now) {
    for (const StartRequest& request : keeper_.TakeDueStarts(now)) {
        users_[request.sessionId] = SessionUserName(request.sessionId);
        StartResult result;
        GuardStart start;
        if (guards_.size() >= kMaxGuards && !guards_.contains(request.sessionId)) {
            // One wait covers at most this many guards; more sessions wait for a free slot.
            start.failedStep = "WaitForMultipleObjects";
            start.error = ERROR_TOO_MANY_POSTS;
        } else {
            GuardChannel channel;
            channel.longestWaitMs = static_cast<std::uint32_t>(timings_.longestWait);
            if (request.guardedSince) {
                channel.guardedSince = static_cast<std::uint64_t>(*request.guardedSince);
            }
            channel.quiet = request.quiet;
            start = StartGuardInSession(request.sessionId, guardPath_, commandLine_, directory_,
                                        channel);
        }
        result.outcome = start.outcome;
        result.processId = start.processId;
        result.failedStep = start.failedStep;
        result.error = start.error;
        if (start.outcome == StartOutcome::kStarted) {
            guards_[request.sessionId] =
                Guard{std::move(start.process), std::move(start.lifeEvent), start.processId};
        }
        WriteNotes(
            keeper_.StartDone(request.sessionId, result, now),
            start.outcome == StartOutcome::kFailed ? SystemMessage(start.error) : std::string());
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
    WriteNotes(keeper_.GuardEnded(sessionId, exitCode, now, nothingPossible));
}

void GuardService::LookAtGuards(ServiceTime now) {
    for (const std::uint32_t sessionId : keeper_.SignsDue(now)) {
        const auto found = guards_.find(sessionId);
        if (found == guards_.end()) continue;
        const bool gaveSign =
            ::WaitForSingleObject(found->second.lifeEvent.Get(), 0) == WAIT_OBJECT_0;
        if (keeper_.SignLooked(sessionId, gaveSign, now)) {
            // Its end arrives through the wait on its process, and a new guard follows. The
            // service's handle has every right, so only a process that is ending already
            // can refuse.
            ::TerminateProcess(found->second.process.Get(), kExitCodeNoSignOfLife);
        }
    }
    WriteNotes(keeper_.TakeDueSummaries(now));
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
