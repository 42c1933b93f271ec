#include <string>
#include <string_view>

#include "language/WindowTexts.h"

namespace dozewarden {

std::string FillText(std::string_view text, std::initializer_list<TextValue> values) {
    std::string filled;
    filled.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        filled += text.substr(at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const TextValue* value = nullptr;
        for (const TextValue& candidate : values) {
            if (candidate.name == name) value = &candidate;
        }
        if (value) {
            filled += value->value;
        } else {
            filled += text.substr(open, close - open + 1);
        }
        at = close + 1;
    }
    filled += text.substr(std::min(at, text.size()));
    return filled;
}

}  // namespace dozewarden
