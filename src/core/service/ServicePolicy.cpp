#include "service/ServicePolicy.h"

#include <optional>

#include "text/Text.h"

namespace dozewarden {

namespace {

// A stored number by the stored values' rule, or nothing when the value does not count.
std::optional<std::int64_t> StoredSeconds(StoredValueReader& reader, std::string_view name) {
    const std::string text = Trim(reader.ReadValue(name));
    if (CharacterCount(text) <= 1) return std::nullopt;
    if (const auto number = TextToNumber(text)) return *number;
    return std::nullopt;
}

// The stored seconds from source, raised to leastSeconds when below it but positive.
PolicySeconds Raised(std::int64_t seconds, SettingSource source, std::int64_t leastSeconds) {
    if (seconds > 0 && seconds < leastSeconds) return {leastSeconds, source, seconds};
    return {seconds, source};
}

}  // namespace

std::string_view NoUserActionWord(NoUserAction action) {
    switch (action) {
        case NoUserAction::kShutdown:
            return "shutdown";
        case NoUserAction::kReboot:
            return "reboot";
        case NoUserAction::kNothing:
            break;
    }
    return "nothing";
}

MachinePolicy ReadMachinePolicy(StoredValueReader& computerPolicy, std::int64_t leastSeconds) {
    MachinePolicy policy;
    const std::string word = Trim(computerPolicy.ReadValue(kServicePolicyValueNames[0]));
    if (CharacterCount(word) > 1) {
        policy.noUserActionWord = word;
        policy.noUserActionSource = SettingSource::kComputerPolicy;
        // Exact lower-case words, as the guard's action words.
        if (word == "shutdown") policy.noUserAction = NoUserAction::kShutdown;
        if (word == "reboot") policy.noUserAction = NoUserAction::kReboot;
    }
    if (const auto seconds = StoredSeconds(computerPolicy, kServicePolicyValueNames[1])) {
        policy.noUserSeconds = Raised(*seconds, SettingSource::kComputerPolicy, leastSeconds);
    }
    if (const auto seconds = StoredSeconds(computerPolicy, kServicePolicyValueNames[2])) {
        policy.disconnectedSeconds =
            Raised(*seconds, SettingSource::kComputerPolicy, leastSeconds);
    }
    return policy;
}

PolicySeconds DisconnectedLimit(const MachinePolicy& machine, StoredValueReader* userPolicy,
                                std::int64_t leastSeconds) {
    if (machine.disconnectedSeconds.source != SettingSource::kDefault || userPolicy == nullptr) {
        return machine.disconnectedSeconds;
    }
    if (const auto seconds = StoredSeconds(*userPolicy, kServicePolicyValueNames[2])) {
        return Raised(*seconds, SettingSource::kUserPolicy, leastSeconds);
    }
    return {};
}

}  // namespace dozewarden
