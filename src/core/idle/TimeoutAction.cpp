#include "idle/TimeoutAction.h"

#include "session/ActionTable.h"
#include "text/Text.h"

namespace dozewarden {

TimeoutActionDispatcher::TimeoutActionDispatcher(const Settings& settings, WarningWindow& window,
                                                 Clock& clock, EventLog& eventLog,
                                                 SessionControl& session,
                                                 const ShownTexts* texts)
    : settings_(settings),
      window_(window),
      clock_(clock),
      eventLog_(eventLog),
      session_(session),
      texts_(texts) {}

namespace {

const ShownTexts& TextsOrEnglish(const ShownTexts* texts) {
    static const ShownTexts english;
    return texts ? *texts : english;
}

}  // namespace

ActionOutcome TimeoutActionDispatcher::RunTimeoutAction(std::int32_t seconds) {
    window_.SetStatusText(TextsOrEnglish(texts_).DeclaredIdle(clock_.DateTimeText(), seconds));

    // Words match exactly and case-sensitively; an unknown word does nothing at all.
    const ActionDefinition* action = FindAction(settings_.TimeoutAction);
    if (!action) return ActionOutcome::kDone;
    reportedFailure_.reset();
    attempts_ = 0;
    firstAttemptSeconds_ = seconds;
    const Ending ending = ChooseEnding(*action);
    exitOption_ = ending.exitOption;
    if (ending.eventId != 0) {
        // The entry goes first: once the session ends there is no chance to write it.
        // Its result is ignored so that a missing event log never stops the action.
        eventLog_.WriteEventLogEntry(
            ActionEntryText(clock_.DateTimeText(), seconds, ending.entryEnding),
            kEntryInformation, ending.eventId);
    }
    return Attempt(*action);
}

TimeoutActionDispatcher::Ending TimeoutActionDispatcher::ChooseEnding(
    const ActionDefinition& action) {
    Ending ending{action.exitOption, action.eventId, std::string(action.entryEnding)};
    // A reboot or shutdown ends every session of the machine: while another user works,
    // only this session ends.
    if (action.call == SessionCall::kExitWindows && action.exitOption != kExitLogOff) {
        const MachineEndingDecision decision =
            DecideMachineEnding(session_.OwnSessionId(), session_.ListSessions());
        if (decision.verdict == MachineEnding::kLogOffInstead) {
            ending = {kExitLogOff, kEventLoggedOffInstead,
                      LogOffInsteadEnding(action.exitOption, decision.reason)};
        }
    }
    return ending;
}

ActionOutcome TimeoutActionDispatcher::RetryTimeoutAction(std::int32_t seconds) {
    const ActionDefinition* action = FindAction(settings_.TimeoutAction);
    if (!action) return ActionOutcome::kDone;
    const ActionOutcome outcome = Attempt(*action);
    if (outcome != ActionOutcome::kFailed) {
        eventLog_.WriteEventLogEntry(
            ActionRetrySucceededText(action->word, attempts_, seconds - firstAttemptSeconds_),
            kEntryInformation, kEventActionRetrySucceeded);
    }
    return outcome;
}

ActionOutcome TimeoutActionDispatcher::Attempt(const ActionDefinition& action) {
    ++attempts_;
    SessionResult result;
    switch (action.call) {
        case SessionCall::kLock:
            result = session_.LockComputer();
            break;
        case SessionCall::kExitWindows:
            result = session_.ExitWindows(exitOption_);
            break;
        case SessionCall::kDisconnect:
            result = session_.DisconnectSession();
            break;
        case SessionCall::kEndProgram:
            // Ends the program without an entry, so nothing records that watching stopped.
            session_.EndProgram();
            return ActionOutcome::kDone;
    }
    if (result.Succeeded()) {
        // A locked or disconnected session shows nobody the warning.
        return action.call == SessionCall::kLock || action.call == SessionCall::kDisconnect
                   ? ActionOutcome::kLocked
                   : ActionOutcome::kDone;
    }

    // The person at the screen reads what was refused, below the message they were warned
    // with; the call and its error go to the entry.
    const std::string_view refused =
        action.call == SessionCall::kExitWindows && exitOption_ == kExitLogOff ? "logout"
                                                                               : action.word;
    window_.SetStatusText(
        WithFailureLine(texts_ ? std::string_view(texts_->Message()) : settings_.WarningMessage,
                        TextsOrEnglish(texts_).ActionFailed(refused)));
    // One entry per kind of failure in an idle period, however often it is retried.
    if (reportedFailure_ != result.failure) {
        eventLog_.WriteEventLogEntry(ActionFailedEntryText(action.word, result), kEntryError,
                                     kEventActionFailed);
        reportedFailure_ = result.failure;
    }
    return ActionOutcome::kFailed;
}

}  // namespace dozewarden
