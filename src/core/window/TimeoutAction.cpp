#include "window/TimeoutAction.h"

#include <string_view>

#include "settings/Text.h"

namespace dozewarden {

namespace {

// An action that is recorded in the event log before it locks or ends the session.
struct LoggedAction {
    std::string_view word;
    std::int32_t eventId;
    std::string_view entryEnding;
    void (*start)(SessionControl& session);
};

constexpr LoggedAction kLoggedActions[] = {
    {"lock", kEventLocked, ". The workstation will now be LOCKED.",
     [](SessionControl& session) { session.LockComputer(); }},
    {"logout", kEventLoggedOff, ". The user will now be LOGGED OFF.",
     [](SessionControl& session) { session.ExitWindows(kExitLogOff); }},
    {"reboot", kEventRebooted, ". This workstation is being rebooted.",
     [](SessionControl& session) { session.ExitWindows(kExitReboot); }},
    {"shutdown", kEventShutDown, ". This workstation is being shutdown.",
     [](SessionControl& session) { session.ExitWindows(kExitShutdown); }},
};

// Ends the program without an entry, so nothing records that watching stopped.
constexpr std::string_view kEndProgramWord = "nothing";

}  // namespace

TimeoutActionDispatcher::TimeoutActionDispatcher(const Settings& settings, WarningWindow& window,
                                                 Clock& clock, EventLog& eventLog,
                                                 SessionControl& session)
    : settings_(settings), window_(window), clock_(clock), eventLog_(eventLog), session_(session) {}

void TimeoutActionDispatcher::RunTimeoutAction(std::int32_t seconds) {
    window_.SetStatusText("Computer was declared idle at " + clock_.DateTimeText() + " after " +
                          NumberText(seconds) + " seconds");

    // Words match exactly and case-sensitively; an unknown word does nothing at all.
    for (const LoggedAction& action : kLoggedActions) {
        if (settings_.TimeoutAction == action.word) {
            // The entry goes first: once the session ends there is no chance to write it.
            // Its result is ignored so that a missing event log never stops the action.
            eventLog_.WriteEventLogEntry(
                ActionEntryText(clock_.DateTimeText(), seconds, action.entryEnding),
                kEntryInformation, action.eventId);
            action.start(session_);
            return;
        }
    }
    if (settings_.TimeoutAction == kEndProgramWord) {
        session_.EndProgram();
    }
}

}  // namespace dozewarden
