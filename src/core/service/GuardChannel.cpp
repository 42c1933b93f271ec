#include "service/GuardChannel.h"

#include <limits>

namespace dozewarden {

namespace {

constexpr std::uint32_t kShortestWaitMs = kSignOfLifeShortestSeconds * 1000;
constexpr std::uint32_t kLongestWaitMs = kSignOfLifeLongestSeconds * 1000;

// A whole decimal number of at most 20 digits that fits 64 bits.
std::optional<std::uint64_t> ParseWhole(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<std::uint32_t> SignOfLifeWaitMs(std::uint64_t seconds) {
    if (seconds < kSignOfLifeShortestSeconds || seconds > kSignOfLifeLongestSeconds) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(seconds) * 1000;
}

std::string GuardChannelText(const GuardChannel& channel) {
    std::string text = "life=" + std::to_string(channel.lifeEvent) +
                       " wait=" + std::to_string(channel.longestWaitMs);
    if (channel.guardedSince) text += " since=" + std::to_string(*channel.guardedSince);
    text += channel.quiet ? " quiet=1" : " quiet=0";
    if (channel.report) text += " report=" + std::to_string(*channel.report);
    if (channel.carried) {
        text += " input=" + std::to_string(channel.carried->periodInput) +
                " held=" + std::to_string(channel.carried->heldMs) +
                " warned=" + std::to_string(channel.carried->warnedMs);
    }
    return text;
}

std::optional<GuardChannel> ParseGuardChannel(std::string_view text) {
    GuardChannel channel;
    bool life = false;
    bool wait = false;
    int facts = 0;
    IdleFacts carried;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view field = text.substr(at, end - at);
        at = end + 1;
        if (field.empty()) continue;
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = field.substr(0, equals);
        const std::optional<std::uint64_t> value = ParseWhole(field.substr(equals + 1));
        if (!value) return std::nullopt;
        if (name == "life") {
            channel.lifeEvent = *value;
            life = true;
        } else if (name == "wait") {
            if (*value < kShortestWaitMs || *value > kLongestWaitMs) return std::nullopt;
            channel.longestWaitMs = static_cast<std::uint32_t>(*value);
            wait = true;
        } else if (name == "since") {
            channel.guardedSince = *value;
        } else if (name == "report") {
            channel.report = *value;
        } else if (name == "input") {
            carried.periodInput = *value;
            facts |= 1;
        } else if (name == "held") {
            carried.heldMs = *value;
            facts |= 2;
        } else if (name == "warned") {
            carried.warnedMs = *value;
            facts |= 4;
        } else if (name == "quiet") {
            if (*value > 1) return std::nullopt;
            channel.quiet = *value == 1;
        } else {
            return std::nullopt;
        }
    }
    if (!life || !wait || (facts != 0 && facts != 7)) return std::nullopt;
    if (facts == 7) channel.carried = carried;
    return channel;
}

}  // namespace dozewarden
