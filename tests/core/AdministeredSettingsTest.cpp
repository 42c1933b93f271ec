#include <gtest/gtest.h>

#include <map>
#include <string>

#include "service/AdministeredSettings.h"
#include "session/ActionTable.h"

namespace dozewarden {
namespace {

class MapReader final : public StoredValueReader {
public:
    explicit MapReader(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    std::string ReadValue(std::string_view name) override {
        const auto found = values_.find(std::string(name));
        return found == values_.end() ? std::string() : found->second;
    }

private:
    std::map<std::string, std::string> values_;
};

std::uint32_t ActionIndex(std::string_view word) {
    return static_cast<std::uint32_t>(FindAction(word) - kActions.data());
}

// Defaults, then the guards' options, then the user's policy, then the computer policy,
// each by its own rules; what they add up to is the keeper's fallback.
TEST(AdministeredSettings, LayerTheOptionsAndBothPoliciesIntoTheFallback) {
    struct Row {
        std::string what;
        std::string options;
        std::map<std::string, std::string> user;
        std::map<std::string, std::string> computer;
        FallbackSettings expected;
    };
    const std::vector<Row> rows = {
        {"defaults", "", {}, {}, {300'000, 60'000, ActionIndex("logout")}},
        {"options", "L:lock T:600 I:30", {}, {}, {600'000, 30'000, ActionIndex("lock")}},
        {"user policy over options",
         "L:lock T:600",
         {{"IDLESECONDS", "900"}},
         {},
         {900'000, 60'000, ActionIndex("lock")}},
        {"computer policy over both",
         "L:lock T:600",
         {{"IDLESECONDS", "900"}, {"TimeOutAction", "logout"}},
         {{"TimeOutAction", "reboot"}, {"IdleWarningSeconds", "20"}},
         {900'000, 20'000, ActionIndex("reboot")}},
        {"a limit of 0 or less acts at once", "T:-5", {}, {}, {0, 60'000, ActionIndex("logout")}},
        {"a word that names no action is the default", "L:sleep", {}, {},
         {300'000, 60'000, ActionIndex("logout")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MapReader user(row.user);
        MapReader computer(row.computer);
        EXPECT_EQ(FallbackOf(AdministeredSettings(row.options, user, computer)), row.expected);
    }
}

}  // namespace
}  // namespace dozewarden
