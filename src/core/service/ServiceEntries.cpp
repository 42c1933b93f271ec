#include "service/ServiceEntries.h"

#include "entries/GuardTexts.h"
#include "service/ServiceTexts.h"
#include "session/ActionTable.h"

namespace dozewarden {

namespace {

std::string_view ActionWord(std::uint32_t action) {
    return action < kActions.size() ? kActions[action].word : std::string_view("?");
}

}  // namespace

ServiceEntry ServiceEntryFor(const KeeperNote& note, std::string_view user,
                             const KeeperTimings& timings, std::string_view errorText) {
    const std::uint32_t session = note.sessionId;
    const GuardEnd end = note.end.value_or(GuardEnd{});
    switch (note.kind) {
        case NoteKind::kGuardStarted:
            return {kEventGuardStarted, kEntryInformation,
                    GuardStartedText(session, user, note.processId)};
        case NoteKind::kGuardRestarted:
            return {kEventGuardRestarted, kEntryWarning,
                    GuardRestartedText(session, user, end, note.processId)};
        case NoteKind::kGuardReplaced:
            return {
                kEventGuardReplaced, kEntryWarning,
                GuardReplacedText(session, user, end,
                                  timings.silentLooks * (timings.longestWait / 2), note.processId,
                                  timings.checkGrace)};
        case NoteKind::kEndFailed:
            return {kEventGuardEndFailed, kEntryError,
                    GuardEndFailedText(session, user,
                                       timings.silentLooks * (timings.longestWait / 2),
                                       note.failedStep, note.error, errorText, timings.endRetry)};
        case NoteKind::kNotRestarted:
            return {kEventGuardNotRestarted, kEntryInformation,
                    GuardNotRestartedText(session, user, end.ranFor)};
        case NoteKind::kStartFailed:
            return {kEventGuardStartFailed, kEntryError,
                    GuardStartFailedText(session, user, note.end, note.failedStep, note.error,
                                         errorText)};
        case NoteKind::kGuardBack:
            return {kEventGuardBack, kEntryInformation,
                    GuardBackText(session, user, note.processId, note.unguardedFor)};
        case NoteKind::kLoggedOffUnguarded:
            return {kEventLoggedOffUnguarded, kEntryInformation,
                    LoggedOffUnguardedText(session, user, note.unguardedFor)};
        case NoteKind::kEndsSummary:
            return {
                kEventGuardEndsSummary, kEntryWarning,
                GuardEndsSummaryText(session, user, note.ends, note.codes, timings.summaryPeriod)};
        case NoteKind::kEndsAlarm:
            return {kEventGuardEndsAlarm, kEntryWarning,
                    GuardEndsAlarmText(session, user, note.ends, note.codes, timings.alarmPeriod)};
        case NoteKind::kStoodIn:
            return {kEventServiceStoodIn, kEntryWarning,
                    ServiceStoodInText(session, user, ActionWord(note.action), note.call,
                                       note.ends, note.reason)};
        case NoteKind::kStandInFailed:
            return {kEventStandInFailed, kEntryError,
                    StandInFailedText(session, user, ActionWord(note.action), note.failedStep,
                                      note.error, errorText, timings.standInRetry)};
        case NoteKind::kSessionsUnlisted:
            return {kEventSessionsUnlisted, kEntryWarning,
                    SessionsUnlistedText(note.failedStep, note.error, errorText, note.sessions,
                                         timings.relistDelay, timings.longestWait)};
    }
    return {};
}

}  // namespace dozewarden
