#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "eventlog/EventLog.h"
#include "session/SessionControl.h"

namespace dozewarden {

// What an action asks of the session.
enum class SessionCall {
    kLock,         // LockComputer
    kExitWindows,  // ExitWindows(exitOption)
    kEndProgram,   // the program ends, without an entry
    kDisconnect,   // DisconnectSession: the session goes on, without its client
};

// One action word with everything that belongs to it: the warning message the L:
// option chooses with it, the entry written before it and the session call it makes.
struct ActionDefinition {
    std::string_view word;
    std::string_view warningMessage;
    std::int32_t eventId;          // 0 for the action that writes no entry
    std::string_view entryEnding;  // ends the entry text, after the idle seconds
    SessionCall call;
    std::int32_t exitOption;       // for kExitWindows
};

// The six actions; their words are lower case and match exactly.
inline constexpr std::array<ActionDefinition, 6> kActions = {{
    {"lock", "Your workstation will be locked when the timer expires.", kEventLocked,
     ". The workstation will now be LOCKED.", SessionCall::kLock, 0},
    {"logout", "You will be logged out when the timer expires.", kEventLoggedOff,
     ". The user will now be LOGGED OFF.", SessionCall::kExitWindows, kExitLogOff},
    {"nothing", "Timeout approaching! Do-Nothing has been configured, though.", 0, "",
     SessionCall::kEndProgram, 0},
    {"reboot", "This workstation will be rebooted when the timer expires.", kEventRebooted,
     ". This workstation is being rebooted.", SessionCall::kExitWindows, kExitReboot},
    {"shutdown", "This workstation will be shut down when the timer expires.", kEventShutDown,
     ". This workstation is being shutdown.", SessionCall::kExitWindows, kExitShutdown},
    {"disconnect", "Your session will be disconnected when the timer expires.", kEventDisconnected,
     ". The session will now be DISCONNECTED.", SessionCall::kDisconnect, 0},
}};

// The action whose word equals word exactly (case-sensitive); nullptr for any other text.
const ActionDefinition* FindAction(std::string_view word);

// The action an unknown L: value falls back to.
const ActionDefinition& DefaultAction();

}  // namespace dozewarden
