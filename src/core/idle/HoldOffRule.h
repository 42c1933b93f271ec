#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entries/GuardTexts.h"
#include "session/SessionControl.h"
#include "settings/Settings.h"

namespace dozewarden {

// One entry of HoldOffPrograms as it is matched: the image's file name, and the whole
// path when the entry names one (then a program of that name elsewhere does not count).
// A name without an extension means the .exe of that name.
struct HoldOffPattern {
    std::string fileName;
    std::optional<std::string> path;

    bool operator==(const HoldOffPattern&) const = default;
};
HoldOffPattern ParseHoldOffEntry(std::string_view entry);

// What a look at the session's processes found.
struct ProgramLook {
    std::optional<std::string> program;  // the first entry a process of the session runs
    std::optional<CallFailure> failure;  // the processes could not be listed
};

// The processes of this program's own session.
class SessionPrograms {
public:
    virtual ~SessionPrograms() = default;
    virtual ProgramLook FindRunning(const std::vector<std::string>& programs) = 0;
};

// What the rule reports; each at most once per idle period, except the failure, which
// is reported once per run of failures.
class HoldOffNotes {
public:
    virtual ~HoldOffNotes() = default;
    virtual void HoldOffBegan(const std::string& program, std::int64_t idleSeconds) = 0;
    virtual void HoldOffEnded(HoldOffEnd why, std::int64_t heldSeconds) = 0;
    virtual void HoldOffCapped() = 0;
    virtual void ProcessesUnlisted(const CallFailure& failure) = 0;
};

// HoldOffPrograms: while a process of the session runs a listed program, the idle time
// stands still, for at most HoldOffLimitSeconds in one idle period (0: no limit). The
// monitor asks only at checks on which the warning or the action would be due, so that
// nothing is looked for while the user is active or far from the limit.
class HoldOffRule {
public:
    // While a hold lasts, the processes are looked at this often.
    static constexpr std::uint32_t kLookIntervalMs = 5000;

    HoldOffRule(const Settings& settings, SessionPrograms* programs, HoldOffNotes* notes);

    // A check on which the warning or the action is due, previousCheck being the clock
    // reading of the check before. Returns the milliseconds since that check for which
    // the idle time stands still: all of them while a listed program runs, fewer when
    // the limit is reached in between, none otherwise.
    std::uint64_t Held(std::uint64_t now, std::uint64_t previousCheck, std::int64_t idleSeconds);
    // A check on which nothing is due (the limit moved away): a hold ends.
    void NotDue();
    // The user is back: the idle period ends, and with it any hold.
    void IdlePeriodEnded();

    // A guard that follows another in the same idle period: heldMs of the cap are spent
    // already (at most the whole cap is taken). Returns the milliseconds taken, by which the
    // count stands behind; none while no program is listed, as then nothing can hold it.
    std::uint64_t Carry(std::uint64_t heldMs);
    // The milliseconds the count was held in this idle period.
    std::uint64_t HeldMs() const { return heldMs_; }

    bool Holding() const { return holding_; }
    // While holding: when the next look is needed (the limit is reached exactly).
    std::uint32_t NextLookMs() const;

private:
    void End(HoldOffEnd why);

    const Settings& settings_;
    SessionPrograms* programs_;
    HoldOffNotes* notes_;
    // Of the current idle period.
    bool holding_ = false;
    bool capped_ = false;
    std::uint64_t heldMs_ = 0;
    bool beganNoted_ = false;
    bool endNoted_ = false;
    bool failureNoted_ = false;
};

}  // namespace dozewarden
