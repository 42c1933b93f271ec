#include <string>

#include "eventlog/EventLog.h"
#include "settings/Text.h"

namespace dozewarden {

std::int32_t NormaliseEntryType(std::int32_t entryType) {
    switch (entryType) {
        case 1:  // error
        case 2:  // warning
        case 4:  // information
            return entryType;
        default:
            return 0;  // success
    }
}

std::string StartEntryText(std::int64_t timeoutSeconds) {
    // The second sentence speaks of logging off whatever the configured action is.
    return "Dozewarden has started.\r\n\r\nUser will be logged off after " +
           NumberText(timeoutSeconds) + " seconds of idle time.";
}

std::string ActionEntryText(std::string_view dateTimeText, std::int32_t seconds,
                            std::string_view ending) {
    // No unit follows the number; the ending begins with its own full stop.
    std::string text = "The computer was declared idle at ";
    text += dateTimeText;
    text += ", after ";
    text += NumberText(seconds);
    text += ending;
    return text;
}

}  // namespace dozewarden
