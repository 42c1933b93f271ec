#include "idle/MonitorEntries.h"

#include "entries/GuardTexts.h"

namespace dozewarden {

void MonitorEntries::CountingBegan() {
    eventLog_.WriteEventLogEntry(CountingBeganText(clock_.DateTimeText()), kEntryInformation,
                                 kEventCountingBegan);
}

void MonitorEntries::DisplayHoldBegan() {
    eventLog_.WriteEventLogEntry(DisplayHoldText(), kEntryInformation, kEventDisplayHold);
}

void MonitorEntries::HoldOffBegan(const std::string& program, std::int64_t idleSeconds) {
    eventLog_.WriteEventLogEntry(
        HoldOffBeganText(program, idleSeconds, settings_.HoldOffLimitSeconds), kEntryInformation,
        kEventHoldOffBegan);
}

void MonitorEntries::HoldOffEnded(HoldOffEnd why, std::int64_t heldSeconds) {
    eventLog_.WriteEventLogEntry(HoldOffEndedText(why, heldSeconds), kEntryInformation,
                                 kEventHoldOffEnded);
}

void MonitorEntries::HoldOffCapped() {
    eventLog_.WriteEventLogEntry(HoldOffCappedText(settings_.HoldOffLimitSeconds),
                                 kEntryInformation, kEventHoldOffCapped);
}

void MonitorEntries::ProcessesUnlisted(const CallFailure& failure) {
    eventLog_.WriteEventLogEntry(ProcessesUnlistedText(failure), kEntryWarning,
                                 kEventProcessesUnlisted);
}

}  // namespace dozewarden
