#include "settings/SettingsTexts.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/EventLog.h"
#include "session/ActionTable.h"
#include "settings/RegistryData.h"
#include "text/Text.h"

namespace dozewarden {

std::optional<std::string> UnknownActionWarning(const Settings& settings,
                                                const SettingsSources& sources) {
    if (FindAction(settings.TimeoutAction)) return std::nullopt;
    return "The action " + QuotedText(settings.TimeoutAction) + " (" +
           std::string(SourceName(sources.TimeoutAction)) +
           ") is none of the words lock, logout, reboot, shutdown, disconnect and nothing, which "
           "must match exactly, in lower case. At the idle limit the program will show the "
           "warning and count on, but it will not lock, log off, reboot, shut down or "
           "disconnect.";
}

std::string UnreadableKeyText(std::string_view keyPath, const CallFailure& failure) {
    return "The settings key " + std::string(keyPath) + " exists but cannot be read: " +
           CallFailureText(failure) +
           ". Its values are not applied; the program runs with the settings above.";
}

namespace {

std::string RegistryTypeName(std::uint32_t type) {
    switch (type) {
        case 0: return "REG_NONE";
        case 1: return "REG_SZ";
        case 2: return "REG_EXPAND_SZ";
        case 3: return "REG_BINARY";
        case 4: return "REG_DWORD";
        case 5: return "REG_DWORD_BIG_ENDIAN";
        case 6: return "REG_LINK";
        case 7: return "REG_MULTI_SZ";
        case 11: return "REG_QWORD";
        default: return "of type " + NumberText(type);
    }
}

}  // namespace

std::string PolicyValueFaultText(std::string_view keyPath, const PolicyValueFault& fault) {
    const std::string name(fault.valueName);
    const bool cap = name == "HoldOffLimitSeconds";
    std::string text = "The value " + name + " in " + std::string(keyPath) + " ";
    switch (fault.fault) {
        case StoredFault::kTooLong:
            text += cap ? "is longer than any number"
                        : "is longer than the " +
                              NumberText(static_cast<std::int64_t>(kRegistryListLimitUnits - 1)) +
                              " characters a list may have";
            break;
        case StoredFault::kWrongType:
            text += "is a " + RegistryTypeName(fault.type) + ", not " +
                    (cap ? "a number (REG_DWORD)" : "a list (REG_MULTI_SZ)");
            break;
        case StoredFault::kNone:
            text += "is " + (fault.number ? NumberText(*fault.number) : QuotedText(fault.text)) +
                    ", which is no limit of 0 to " +
                    NumberText(kLongestHoldOffLimitSeconds) + " seconds";
            break;
    }
    if (cap) {
        text += ": the program takes the shortest limit, " +
                NumberText(kShortestHoldOffLimitSeconds) +
                " second, so a listed program holds the idle time for a second at most (a "
                "limit that cannot be read is never taken as no limit).";
    } else if (name == "ExemptGroups") {
        text += ". None of it is read: it counts as not set and exempts nobody.";
    } else {
        text += ". None of it is read: it counts as not set, and none of its programs holds "
                "the idle time.";
    }
    return text;
}

}  // namespace dozewarden
