#pragma once

#include <cstdint>
#include <optional>

#include "idle/InputSource.h"

namespace dozewarden {

// What one check found of the user's input.
struct ActivityReading {
    bool active = false;
    // Set when only the last-input tick told of the input: the tick, which says when it came.
    std::optional<std::uint32_t> tickOfInput;
    bool tickReadable = false;  // the tick was read at this check
};

// The readings a check compares with: those of the previous check.
struct ActivityBaseline {
    // The cursor as last asked: at the last check whose tick moved or could not be read,
    // or when the warning showed.
    std::int32_t LastCursorX = 0;
    std::int32_t LastCursorY = 0;
    // Last-input tick seen at the previous check; empty when it could not be read.
    std::optional<std::uint32_t> LastInputTick;
    // Clock reading of the check that showed the warning, while the next check has yet to run.
    std::optional<std::uint64_t> ShownAt;
};

// Finds whether the user did anything since the previous check: the session's last-input
// tick, the cursor, the wheel, and the keys' pressed-since bits where the tick cannot be
// read. A cursor that moved while the tick stood still was moved by a program
// (SetCursorPos moves no input time; every device does), so it counts only while the tick
// cannot be read, and a check whose tick stood still does not even ask for it. The tick
// that the warning's own show causes under a resting pointer is no input either.
class ActivityDetector {
public:
    explicit ActivityDetector(InputSource& input) : input_(input) {}

    ActivityReading Read(std::uint64_t now);
    // The warning came up at this check.
    void WarningShown(std::uint64_t now);
    // The input is read from another source from now on: its present readings become the
    // ones the next check compares with, so the change itself is no input. previousSourceTick:
    // the old source's tick, read just before the change; input it had seen since the
    // previous check still counts at the next one.
    void SourceChanged(std::optional<std::uint32_t> previousSourceTick);
    // Input that no source reports, at this tick: the next check counts it.
    void NoteInput(std::uint32_t tick) { carriedInput_ = tick; }
    const ActivityBaseline& Baseline() const { return baseline_; }

private:
    ActivityReading ReadInput(std::uint64_t now);
    void ReadCursorBaseline();
    bool KeyPressedSinceLastQuery();
    bool AnyKeyDownOrPressed();

    InputSource& input_;
    ActivityBaseline baseline_;
    std::optional<std::uint32_t> carriedInput_;
};

}  // namespace dozewarden
