#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entries/GuardTexts.h"
#include "settings/SettingsTexts.h"
#include "settings/ChangeSettle.h"
#include "settings/SettingsLayers.h"

namespace dozewarden {
namespace {

// A stored layer with fixed values; a key that cannot be read says so once read.
class FakeLayer final : public StoredLayer {
public:
    FakeLayer(std::string path, std::map<std::string, std::string, std::less<>> values,
              std::optional<CallFailure> failure = std::nullopt)
        : path_(std::move(path)), values_(std::move(values)), failure_(std::move(failure)) {}

    std::string ReadValue(std::string_view valueName) override {
        read_ = true;
        const auto found = values_.find(valueName);
        return found == values_.end() || failure_ ? std::string() : found->second;
    }
    std::string KeyPath() const override { return path_; }
    std::optional<CallFailure> KeyFailure() const override {
        return read_ ? failure_ : std::nullopt;
    }

private:
    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
    std::optional<CallFailure> failure_;
    bool read_ = false;
};

using Values = std::map<std::string, std::string, std::less<>>;

// The three layers' values; the user policy key may be unreadable.
struct Layers {
    Values user;
    Values userPolicy;
    Values computerPolicy;
    std::optional<CallFailure> userPolicyFailure;
};

Layers User(Values values) { return {std::move(values), {}, {}, std::nullopt}; }
Layers UserPolicy(Values values) { return {{}, std::move(values), {}, std::nullopt}; }
Layers ComputerPolicy(Values values) { return {{}, {}, std::move(values), std::nullopt}; }

LayeredSettings Layer(std::string_view arguments, const Layers& values) {
    FakeLayer user("HKEY_CURRENT_USER\\software\\tallowmere\\dzw", values.user);
    FakeLayer userPolicy("HKEY_CURRENT_USER\\Software\\Policies\\Tallowmere\\Dozewarden",
                         values.userPolicy, values.userPolicyFailure);
    FakeLayer computerPolicy("HKEY_LOCAL_MACHINE\\Software\\Policies\\Tallowmere\\Dozewarden",
                             values.computerPolicy);
    return LayerSettings("DESK", arguments, {user, userPolicy, computerPolicy});
}

// The order of the sources, and the warnings start-up and every change report alike.
TEST(LayerSettings, AppliesTheSourcesInOrderAndWarnsAboutWhatItFinds) {
    const CallFailure denied{"RegOpenKeyExW", 5, "Access is denied."};
    struct Row {
        const char* what;
        std::string arguments;
        Layers layers;
        std::function<void(const LayeredSettings&)> expect;
    };
    const Row rows[] = {
        {"defaults only", "", Layers{},
         [](const LayeredSettings& layered) {
             EXPECT_EQ(layered.settings.ComputerName, "DESK");
             EXPECT_EQ(layered.settings.TimeoutSeconds, 300);
             EXPECT_EQ(layered.sources.TimeoutSeconds, SettingSource::kDefault);
             EXPECT_EQ(layered.sources.WarningMessage, SettingSource::kDefault);
             EXPECT_TRUE(layered.warnings.empty());
         }},
        {"each later source wins", "T:60 L:lock",
         Layers{{{"IDLESECONDS", "90"}, {"IdleWarningSeconds", "20"}},
                {{"IDLESECONDS", "120"}},
                {{"IDLESECONDS", "&h0000B4"}},
                std::nullopt},
         [](const LayeredSettings& layered) {
             EXPECT_EQ(layered.settings.TimeoutSeconds, 180);
             EXPECT_EQ(layered.sources.TimeoutSeconds, SettingSource::kComputerPolicy);
             EXPECT_EQ(layered.settings.WarningSeconds, 20);
             EXPECT_EQ(layered.sources.WarningSeconds, SettingSource::kRegistry);
             EXPECT_EQ(layered.settings.TimeoutAction, "lock");
             EXPECT_EQ(layered.sources.TimeoutAction, SettingSource::kCommandLine);
             EXPECT_TRUE(layered.warnings.empty());
         }},
        {"a policy action word in upper case", "",
         ComputerPolicy({{"TimeOutAction", "Lock"}}),
         [](const LayeredSettings& layered) {
             ASSERT_EQ(layered.warnings.size(), 1u);
             EXPECT_EQ(layered.warnings[0].eventId, kEventSettingsWarning);
             EXPECT_NE(layered.warnings[0].text.find("\"Lock\" (computer policy)"),
                       std::string::npos)
                 << layered.warnings[0].text;
         }},
        {"a key that cannot be read, and an unknown word", "L:lock",
         Layers{{{"TimeOutAction", "lok"}}, {}, {}, denied},
         [](const LayeredSettings& layered) {
             ASSERT_EQ(layered.warnings.size(), 2u);
             EXPECT_EQ(layered.warnings[0].text,
                       UnreadableKeyText(
                           "HKEY_CURRENT_USER\\Software\\Policies\\Tallowmere\\Dozewarden",
                           CallFailure{"RegOpenKeyExW", 5, "Access is denied."}));
             EXPECT_NE(layered.warnings[1].text.find("\"lok\" (registry)"), std::string::npos);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.expect(Layer(row.arguments, row.layers));
    }
}

TEST(CompareSettings, AnyDifferenceInSettingsSourcesOrWarningsIsAChange) {
    const LayeredSettings base = Layer("", User({{"IDLESECONDS", "90"}}));
    struct Row {
        const char* what;
        LayeredSettings after;
        bool changed;
    };
    const Row rows[] = {
        {"the same reading", Layer("", User({{"IDLESECONDS", "90"}})), false},
        {"a value written with the same content",
         Layer("", User({{"IDLESECONDS", " 90 "}})), false},
        {"a new value", Layer("", User({{"IDLESECONDS", "91"}})), true},
        {"the same value from another source", Layer("", UserPolicy({{"IDLESECONDS", "90"}})),
         true},
        {"a warning more", Layer("", User({{"IDLESECONDS", "90"}, {"TimeOutAction", "Lock"}})),
         true},
        {"a switch turned on",
         Layer("", User({{"IDLESECONDS", "90"}, {"IgnoreInjectedInput", "1"}})), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CompareSettings(base, row.after).changed, row.changed);
    }
}

// However often a key is written, one entry a minute: the first change at once, the
// others held and written together when the minute is over.
TEST(SettingsEntryPace, OneEntryAMinuteCoveringTheChangesHeldBack) {
    SettingsEntryPace pace;
    std::uint64_t now = 1'000'000;
    EXPECT_TRUE(pace.Changed(now));
    EXPECT_EQ(pace.DueInMs(now), std::nullopt);
    int written = 1;
    int covered = 0;
    // A change every second for five minutes.
    for (int second = 1; second <= 300; ++second) {
        now += 1000;
        if (const int changes = pace.TakeDue(now)) {
            ++written;
            covered += changes;
        }
        if (pace.Changed(now)) {
            ++written;
            ++covered;
        } else {
            EXPECT_LE(*pace.DueInMs(now), SettingsEntryPace::kGapMs);
        }
    }
    EXPECT_LE(written, 1 + 5);
    EXPECT_GE(written, 5);
    // What is still held comes at its time; together every change is covered once.
    now += SettingsEntryPace::kGapMs;
    EXPECT_EQ(pace.DueInMs(now), std::optional<std::uint64_t>{0});
    covered += pace.TakeDue(now);
    EXPECT_EQ(covered, 300);
    EXPECT_EQ(pace.DueInMs(now), std::nullopt);
    // After a quiet minute the next change is written at once.
    EXPECT_TRUE(pace.Changed(now + SettingsEntryPace::kGapMs));
}

TEST(ChangeWarnings, AnUnusableValueIsSaidOnceUntilItChangesAndOtherWarningsEveryTime) {
    const EntryNote unreadable{kEventSettingsWarning, "the user's key cannot be read"};
    const EntryNote groups{kEventPolicyValueUnusable, "ExemptGroups is too long"};
    const EntryNote limit{kEventPolicyValueUnusable, "HoldOffLimitSeconds is a text"};
    const EntryNote retyped{kEventPolicyValueUnusable, "ExemptGroups is a number"};
    struct Step {
        const char* what;
        std::vector<EntryNote> warnings;
        std::vector<EntryNote> written;
    };
    const Step steps[] = {
        {"as at start: the value's fault was said", {unreadable, groups}, {unreadable}},
        {"a second fault: only it is new", {groups, limit}, {limit}},
        {"the same again", {groups, limit}, {}},
        {"one is mended", {limit}, {}},
        {"the mended one is broken again", {groups, limit}, {groups}},
        {"a fault that changes its text is new", {retyped}, {retyped}},
        {"nothing wrong", {}, {}},
        {"both come back", {unreadable, groups, limit}, {unreadable, groups, limit}},
    };
    ChangeWarnings warnings;
    warnings.Started({unreadable, groups});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(warnings.ToWrite(step.warnings), step.written);
    }
}

TEST(SettleDelay, AQuietSecondOrTheCeilingWhicheverComesFirst) {
    struct Row {
        const char* what;
        std::uint64_t first, last, now, delay;
    };
    const Row rows[] = {
        {"one change, just now", 1000, 1000, 1000, kSettleQuietMs},
        {"one change, half a second ago", 1000, 1000, 1500, 500},
        {"quiet long enough", 1000, 1200, 2300, 0},
        {"changes every 250 ms", 1000, 4750, 4800, 200},
        {"the ceiling reached while busy", 1000, 4990, 5000, 0},
        {"long past", 1000, 1000, 90'000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SettleDelay(row.first, row.last, row.now), row.delay);
    }
}

}  // namespace
}  // namespace dozewarden
