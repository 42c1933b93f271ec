#include "settings/SettingsLayers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "eventlog/EventLog.h"
#include "settings/SettingsTexts.h"
#include "settings/CommandLine.h"

namespace dozewarden {

LayeredSettings LayerSettings(std::string_view computerName, std::string_view arguments,
                              const SettingsLayers& layers) {
    LayeredSettings layered;
    layered.settings.ComputerName = std::string(computerName);
    ApplyCommandLine(arguments, layered.settings, layered.sources);
    const std::vector<PolicyValueFault> faults = ApplyStoredSettings(
        StoredSettingsLayers{layers.userKey, layers.userPolicy, layers.computerPolicy},
        layered.settings, layered.sources);
    const std::array<const StoredLayer*, 3> keys = {&layers.userKey, &layers.userPolicy,
                                                    &layers.computerPolicy};
    for (const StoredLayer* key : keys) {
        if (const std::optional<CallFailure> failure = key->KeyFailure()) {
            layered.warnings.push_back(
                {kEventSettingsWarning, UnreadableKeyText(key->KeyPath(), *failure)});
        }
    }
    for (const PolicyValueFault& fault : faults) {
        const StoredLayer& key = fault.source == SettingSource::kUserPolicy
                                     ? layers.userPolicy
                                     : layers.computerPolicy;
        layered.warnings.push_back(
            {kEventPolicyValueUnusable, PolicyValueFaultText(key.KeyPath(), fault)});
    }
    if (auto unknown = UnknownActionWarning(layered.settings, layered.sources)) {
        layered.warnings.push_back({kEventSettingsWarning, std::move(*unknown)});
    }
    return layered;
}

SettingsChange CompareSettings(const LayeredSettings& before, const LayeredSettings& after) {
    SettingsChange change;
    change.changed = !(before == after);
    return change;
}

bool SettingsEntryPace::Changed(std::uint64_t now) {
    if (!lastWritten_ || now - *lastWritten_ >= kGapMs) {
        lastWritten_ = now;
        held_ = 0;
        return true;
    }
    ++held_;
    return false;
}

std::optional<std::uint64_t> SettingsEntryPace::DueInMs(std::uint64_t now) const {
    if (held_ == 0) return std::nullopt;
    const std::uint64_t due = *lastWritten_ + kGapMs;
    return due > now ? due - now : 0;
}

int SettingsEntryPace::TakeDue(std::uint64_t now) {
    if (held_ == 0 || now < *lastWritten_ + kGapMs) return 0;
    lastWritten_ = now;
    return std::exchange(held_, 0);
}

void ChangeWarnings::Started(const std::vector<EntryNote>& written) {
    for (const EntryNote& warning : written) {
        if (warning.eventId == kEventPolicyValueUnusable) valueFaultsWritten_.push_back(warning);
    }
}

std::vector<EntryNote> ChangeWarnings::ToWrite(const std::vector<EntryNote>& warnings) {
    std::vector<EntryNote> toWrite;
    std::vector<EntryNote> valueFaults;
    for (const EntryNote& warning : warnings) {
        if (warning.eventId == kEventPolicyValueUnusable) {
            valueFaults.push_back(warning);
            if (std::find(valueFaultsWritten_.begin(), valueFaultsWritten_.end(), warning) !=
                valueFaultsWritten_.end()) {
                continue;
            }
        }
        toWrite.push_back(warning);
    }
    valueFaultsWritten_ = std::move(valueFaults);
    return toWrite;
}

}  // namespace dozewarden
