#pragma once

#include <cstdint>
#include <string>

#include "eventlog/EventLog.h"
#include "idle/HoldOffRule.h"
#include "idle/MonitorParts.h"
#include "settings/Settings.h"

namespace dozewarden {

// The entries the idle monitor asks for as its options change the count: the first input
// after start (WaitForFirstInput), a hold while the display is kept on, and the holds of
// HoldOffPrograms with their cap and the processes that could not be listed.
class MonitorEntries final : public MonitorNotes, public HoldOffNotes {
public:
    MonitorEntries(const Settings& settings, Clock& clock, EventLog& eventLog)
        : settings_(settings), clock_(clock), eventLog_(eventLog) {}

    void CountingBegan() override;
    void DisplayHoldBegan() override;
    void HoldOffBegan(const std::string& program, std::int64_t idleSeconds) override;
    void HoldOffEnded(HoldOffEnd why, std::int64_t heldSeconds) override;
    void HoldOffCapped() override;
    void ProcessesUnlisted(const CallFailure& failure) override;

private:
    const Settings& settings_;
    Clock& clock_;
    EventLog& eventLog_;
};

}  // namespace dozewarden
