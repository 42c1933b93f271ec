#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "entries/GuardTexts.h"
#include "idle/IdleMonitor.h"
#include "language/ShownTexts.h"
#include "session/ActionTable.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"

namespace dozewarden {

// Writes the action's entry and locks, ends the session or ends the program, as
// TimeoutAction names it. A failed lock or session end is reported in an error
// entry; a retry repeats that entry only when it fails differently, and records
// its success when it works after all.
class TimeoutActionDispatcher final : public TimeoutActionRunner {
public:
    // texts: the window's texts in the user's language; English without them.
    TimeoutActionDispatcher(const Settings& settings, WarningWindow& window, Clock& clock,
                            EventLog& eventLog, SessionControl& session,
                            const ShownTexts* texts = nullptr);
    ActionOutcome RunTimeoutAction(std::int32_t seconds) override;
    ActionOutcome RetryTimeoutAction(std::int32_t seconds) override;

private:
    ActionOutcome Attempt(const ActionDefinition& action);
    // The session end this idle period asks for, and its entry.
    struct Ending {
        std::int32_t exitOption;
        std::int32_t eventId;
        std::string entryEnding;
    };
    Ending ChooseEnding(const ActionDefinition& action);

    const Settings& settings_;
    WarningWindow& window_;
    Clock& clock_;
    EventLog& eventLog_;
    SessionControl& session_;
    const ShownTexts* texts_;
    // Of the current idle period: the failure last written to the log, and the attempts.
    std::optional<CallFailure> reportedFailure_;
    int attempts_ = 0;
    std::int32_t exitOption_ = 0;
    std::int32_t firstAttemptSeconds_ = 0;
};

}  // namespace dozewarden
