#include "window/TimeoutAction.h"

#include "session/ActionTable.h"
#include "settings/Text.h"

namespace dozewarden {

TimeoutActionDispatcher::TimeoutActionDispatcher(const Settings& settings, WarningWindow& window,
                                                 Clock& clock, EventLog& eventLog,
                                                 SessionControl& session)
    : settings_(settings), window_(window), clock_(clock), eventLog_(eventLog), session_(session) {}

void TimeoutActionDispatcher::RunTimeoutAction(std::int32_t seconds) {
    window_.SetStatusText("Computer was declared idle at " + clock_.DateTimeText() + " after " +
                          NumberText(seconds) + " seconds");

    // Words match exactly and case-sensitively; an unknown word does nothing at all.
    const ActionDefinition* action = FindAction(settings_.TimeoutAction);
    if (!action) return;
    if (action->eventId != 0) {
        // The entry goes first: once the session ends there is no chance to write it.
        // Its result is ignored so that a missing event log never stops the action.
        eventLog_.WriteEventLogEntry(
            ActionEntryText(clock_.DateTimeText(), seconds, action->entryEnding),
            kEntryInformation, action->eventId);
    }
    switch (action->call) {
        case SessionCall::kLock:
            session_.LockComputer();
            break;
        case SessionCall::kExitWindows:
            session_.ExitWindows(action->exitOption);
            break;
        case SessionCall::kEndProgram:
            // Ends the program without an entry, so nothing records that watching stopped.
            session_.EndProgram();
            break;
    }
}

}  // namespace dozewarden
