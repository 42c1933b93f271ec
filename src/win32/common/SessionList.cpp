#include "common/SessionList.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/Api.h"
#include "common/SystemMessage.h"
#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "service/ServiceTexts.h"

// After <windows.h>, which it relies on.
#include <wtsapi32.h>

namespace dozewarden::win32 {

namespace {

inline void FreeWtsMemory(void* memory) { ::WTSFreeMemory(memory); }

// A buffer that the WTS functions allocate, released with WTSFreeMemory.
template <typename T>
using UniqueWtsMemory = UniqueHandle<T*, FreeWtsMemory>;

SessionState StateOf(WTS_CONNECTSTATE_CLASS state) {
    switch (state) {
        case WTSActive:
            return SessionState::kActive;
        case WTSConnected:
            return SessionState::kConnected;
        case WTSConnectQuery:
            return SessionState::kConnectQuery;
        case WTSShadow:
            return SessionState::kShadow;
        case WTSDisconnected:
            return SessionState::kDisconnected;
        case WTSIdle:
            return SessionState::kIdle;
        case WTSListen:
            return SessionState::kListen;
        case WTSReset:
            return SessionState::kReset;
        case WTSDown:
            return SessionState::kDown;
        case WTSInit:
            return SessionState::kInit;
    }
    return SessionState::kUnknown;
}

// One text detail of a session; "" when it cannot be queried.
std::string QueryText(DWORD sessionId, WTS_INFO_CLASS what) {
    UniqueWtsMemory<wchar_t> buffer;
    DWORD bytes = 0;
    if (!Api().WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessionId, what, buffer.Put(),
                                           &bytes) ||
        !buffer) {
        return {};
    }
    // The text ends with a NUL within the reported size; never read past either.
    const std::size_t units = bytes / sizeof(wchar_t);
    std::wstring_view text(buffer.Get(), units);
    if (const std::size_t nul = text.find(L'\0'); nul != std::wstring_view::npos) {
        text = text.substr(0, nul);
    }
    return FromWide(text);
}

// True when the session is attached through a remote client: WTSClientProtocolType is
// 0 for the console, 2 for a remote desktop connection. Unknown counts as the console.
bool QueryRemote(DWORD sessionId) {
    UniqueWtsMemory<wchar_t> buffer;
    DWORD bytes = 0;
    if (!Api().WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessionId,
                                           WTSClientProtocolType, buffer.Put(), &bytes) ||
        !buffer || bytes < sizeof(USHORT)) {
        return false;
    }
    USHORT protocol = 0;
    static_assert(sizeof(protocol) <= sizeof(wchar_t));
    std::memcpy(&protocol, buffer.Get(), sizeof(protocol));
    return protocol != 0;
}

}  // namespace

SessionList ListSessions() {
    SessionList list;
    UniqueWtsMemory<WTS_SESSION_INFOW> sessions;
    DWORD count = 0;
    if (!Api().WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, sessions.Put(), &count)) {
        list.error = ::GetLastError();
        return list;
    }
    list.listed = true;
    if (!sessions) return list;
    list.sessions.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        const WTS_SESSION_INFOW& session = sessions.Get()[i];
        SessionInfo info;
        info.id = session.SessionId;
        info.state = StateOf(session.State);
        info.userName = QueryText(session.SessionId, WTSUserName);
        if (!info.userName.empty()) {
            info.domainName = QueryText(session.SessionId, WTSDomainName);
            info.remote = QueryRemote(session.SessionId);
        }
        list.sessions.push_back(std::move(info));
    }
    return list;
}

std::string SessionUserName(std::uint32_t sessionId) {
    return QualifiedUserName(QueryText(sessionId, WTSDomainName), QueryText(sessionId, WTSUserName));
}

SessionStateQuery SessionStateOf(std::uint32_t sessionId) {
    UniqueWtsMemory<wchar_t> buffer;
    DWORD bytes = 0;
    if (!Api().WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessionId, WTSConnectState,
                                           buffer.Put(), &bytes)) {
        const DWORD error = ::GetLastError();
        // Only these say that the session is gone; any other failure tells nothing of it.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_CTX_WINSTATION_NOT_FOUND) {
            return SessionStateQuery::Gone();
        }
        return SessionStateQuery::Failed(error, SystemMessage(error));
    }
    if (!buffer || bytes < sizeof(INT)) {
        return SessionStateQuery::Failed(ERROR_INVALID_DATA, SystemMessage(ERROR_INVALID_DATA));
    }
    INT state = 0;
    std::memcpy(&state, buffer.Get(), sizeof(state));
    return SessionStateQuery::Known(StateOf(static_cast<WTS_CONNECTSTATE_CLASS>(state)));
}

std::uint32_t OwnSessionId() {
    DWORD id = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &id)) {
        return 0xFFFFFFFFU;
    }
    return id;
}

}  // namespace dozewarden::win32
