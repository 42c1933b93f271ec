#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/SessionControl.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"
#include "settings/StoredSettings.h"

namespace dozewarden {

// One stored layer as the program reads it: its values, where it lives, and why its key
// could not be read when it exists but cannot be (a missing key is no failure).
class StoredLayer : public StoredValueReader {
public:
    // "HKEY_CURRENT_USER\software\..." as the entries name it.
    virtual std::string KeyPath() const = 0;
    // The first failure to open the key, once a value has been read.
    virtual std::optional<CallFailure> KeyFailure() const = 0;
};

// An entry to write: its id and text.
struct EntryNote {
    std::int32_t eventId = 0;
    std::string text;

    bool operator==(const EntryNote&) const = default;
};

// The settings the program runs with, where each came from, and the warnings about what
// was found: the same at start and after any change, so that both report alike. A field
// whose source is SettingSource::kDefault holds its built-in default.
struct LayeredSettings {
    Settings settings;
    SettingsSources sources;
    std::vector<EntryNote> warnings;  // written after the settings entry, in this order

    bool operator==(const LayeredSettings&) const = default;
};

// The stored layers, in the order they apply (see StoredSettingsLayers).
struct SettingsLayers {
    StoredLayer& userKey;
    StoredLayer& userPolicy;
    StoredLayer& computerPolicy;
};

// Defaults, then the command line, then the user's key, user policy and computer policy;
// warnings for each key that exists but cannot be read and for an action word that names
// no action.
LayeredSettings LayerSettings(std::string_view computerName, std::string_view arguments,
                              const SettingsLayers& layers);

// What a new reading of the settings means for the running program.
struct SettingsChange {
    // Anything that the settings entry or its warnings say is different: the new settings
    // apply, and a new entry is due.
    bool changed = false;
};

SettingsChange CompareSettings(const LayeredSettings& before, const LayeredSettings& after);

// The entries about changes of the settings come at most once a minute, however often a
// key is written: the first change of a quiet minute is written at once, later ones are
// held and written together, with the state then in effect, when the minute is over.
class SettingsEntryPace {
public:
    static constexpr std::uint64_t kGapMs = 60'000;

    // A change at now (clock milliseconds): true when its entry is to be written now.
    bool Changed(std::uint64_t now);
    // Milliseconds from now until the held entry is due; empty when nothing is held.
    std::optional<std::uint64_t> DueInMs(std::uint64_t now) const;
    // How many changes the entry due at now covers, which is then written; 0 when none is due.
    int TakeDue(std::uint64_t now);

private:
    std::optional<std::uint64_t> lastWritten_;
    int held_ = 0;
};

// The warnings a settings entry brings along. What start-up says about the settings, a
// change says again, but a value that cannot be used (1068) only once, until it changes:
// a settings entry may come every minute, and the value's fault stays the same.
class ChangeWarnings {
public:
    // The warnings written at start, after the start's settings entry.
    void Started(const std::vector<EntryNote>& written);
    // Of the warnings of a change (in their order), the ones to write with its entry.
    std::vector<EntryNote> ToWrite(const std::vector<EntryNote>& warnings);

private:
    std::vector<EntryNote> valueFaultsWritten_;
};

}  // namespace dozewarden
