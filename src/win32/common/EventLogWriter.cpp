#include "common/EventLogWriter.h"

#include "common/Api.h"
#include "common/Handles.h"
#include "common/WideText.h"
#include "common/UserSid.h"

namespace dozewarden::win32 {

bool WriteEventLogEntry(const std::string& text, std::int32_t entryType, std::int32_t eventId) {
    return WriteEventLogEntry(text, entryType, eventId, ProcessUserSid());
}

bool WriteEventLogEntry(const std::string& text, std::int32_t entryType, std::int32_t eventId,
                        const std::vector<std::uint8_t>& userSid) {
    const auto type = static_cast<WORD>(NormaliseEntryType(entryType));
    const UniqueEventSource source(Api().RegisterEventSourceW(nullptr, L"Dozewarden"));
    if (!source) {
        return false;
    }
    const std::wstring wideText = ToWide(text);
    LPCWSTR strings[] = {wideText.c_str()};
    // ReportEventW only reads the SID; its parameter is not const.
    PSID sid = userSid.empty() ? nullptr
                               : const_cast<PSID>(static_cast<const void*>(userSid.data()));
    return Api().ReportEventW(source.Get(), type, 0, static_cast<DWORD>(eventId), sid, 1, 0,
                              strings, nullptr) != FALSE;
}

bool WindowsEventLog::WriteEventLogEntry(const std::string& text, std::int32_t entryType,
                                         std::int32_t eventId) {
    return win32::WriteEventLogEntry(text, entryType, eventId);
}

}  // namespace dozewarden::win32
