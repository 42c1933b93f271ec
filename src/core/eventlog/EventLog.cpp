#include "eventlog/EventLog.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace dozewarden {

std::string QuotedText(std::string_view text) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (byte < 0x20U) {
                    quoted += "\\u00";
                    quoted += kHexDigits[byte >> 4];
                    quoted += kHexDigits[byte & 0x0FU];
                } else {
                    quoted += c;
                }
                break;
        }
    }
    quoted += '"';
    return quoted;
}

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

}  // namespace dozewarden
