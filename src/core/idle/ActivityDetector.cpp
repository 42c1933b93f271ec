#include "idle/ActivityDetector.h"

#include <utility>

namespace dozewarden {

namespace {

// Virtual-key codes queried on every scan; 256 is one past the last code and never
// reports a key, but querying it costs nothing.
constexpr int kFirstVirtualKey = 1;
constexpr int kLastVirtualKey = 256;

// Bit 0 of a key-state word: pressed since the previous query. It is set for a tap
// that is already released (0x0001) as well as for a key still down (0x8001); a key
// merely held down (0x8000) is not new activity.
constexpr int kPressedSinceLastQuery = 0x0001;
// Bit 15: the key is down now.
constexpr int kDownNow = 0x8000;

}  // namespace

ActivityReading ActivityDetector::Read(std::uint64_t now) {
    ActivityReading reading = ReadInput(now);
    if (const auto carried = std::exchange(carriedInput_, std::nullopt); carried && !reading.active) {
        reading.active = true;
        reading.tickOfInput = carried;
    }
    return reading;
}

ActivityReading ActivityDetector::ReadInput(std::uint64_t now) {
    ActivityReading reading;
    // The tick is read first: input that arrives while the cursor is read then
    // changes the tick seen at the next check rather than going unnoticed.
    const std::optional<std::uint32_t> lastInputTick = input_.LastInputTick();
    reading.tickReadable = lastInputTick.has_value();

    const std::optional<std::uint32_t> previous = baseline_.LastInputTick;
    // Beside a tick that stood still a moved cursor is a program's move, so the cursor is
    // not asked: the idle check, once a minute all night, makes one call fewer. The
    // position kept may then be old; where the tick cannot tell, a difference from it
    // still counts (rather a program's move than a missed one of the user's).
    const bool tickStill = lastInputTick && previous && *lastInputTick == *previous;
    bool cursorMoved = false;
    if (!tickStill) {
        // A failed cursor query tells nothing about movement: keep the last position.
        if (const std::optional<CursorPosition> cursor = input_.Cursor()) {
            cursorMoved = cursor->x != baseline_.LastCursorX || cursor->y != baseline_.LastCursorY;
            baseline_.LastCursorX = cursor->x;
            baseline_.LastCursorY = cursor->y;
        }
    }
    // Asked on every check so that a turn is reported only once.
    const bool wheelTurned = input_.TakeWheelTurned();
    const std::optional<std::uint64_t> shownAt = std::exchange(baseline_.ShownAt, std::nullopt);
    baseline_.LastInputTick = lastInputTick;

    // Without two readings of the tick, only the keys' pressed-since bits, the cursor and
    // the wheel can tell.
    if (!lastInputTick || !previous) {
        // Every key is asked, whatever the cursor says: each query clears a bit that a
        // later check must not take for new.
        const bool pressed = KeyPressedSinceLastQuery();
        reading.active = pressed || cursorMoved || wheelTurned;
        return reading;
    }
    // Compared for change, not growth: injected input may carry an older tick. A tick
    // that stood still leaves only the wheel, which raw input reports from the device.
    if (tickStill) {
        reading.active = wheelTurned;
        return reading;
    }
    const bool moved = cursorMoved || wheelTurned;
    // Showing the warning under a resting pointer can move the tick by itself. A tick
    // from between that show and now, with the cursor and wheel still and no key
    // down or pressed, is the show's and not the user's.
    if (shownAt && !moved) {
        const auto sinceShow = static_cast<std::uint32_t>(*lastInputTick -
                                                          static_cast<std::uint32_t>(*shownAt));
        const auto checkInterval = static_cast<std::uint32_t>(now - *shownAt);
        if (sinceShow <= checkInterval && !AnyKeyDownOrPressed()) {
            return reading;
        }
    }
    // The tick says when the input came, also when the cursor moved with it: the idle
    // period starts then, not at this check, which may come a minute later.
    reading.active = true;
    reading.tickOfInput = lastInputTick;
    return reading;
}

void ActivityDetector::WarningShown(std::uint64_t now) {
    baseline_.ShownAt = now;
    // The check after the show tells a moved pointer from the show's own tick: it needs
    // the position of this moment.
    ReadCursorBaseline();
    // The next check asks the keys whether the show's tick was the user's; a press
    // long past, left unread while the tick told, must not answer for today.
    (void)KeyPressedSinceLastQuery();
}

void ActivityDetector::SourceChanged(std::optional<std::uint32_t> previousSourceTick) {
    // Input that the old source had seen since the previous check is still input: the
    // next check reports it, as the old source would have.
    if (previousSourceTick && baseline_.LastInputTick &&
        *previousSourceTick != *baseline_.LastInputTick) {
        carriedInput_ = previousSourceTick;
    }
    baseline_.LastInputTick = input_.LastInputTick();
    ReadCursorBaseline();
}

void ActivityDetector::ReadCursorBaseline() {
    if (const std::optional<CursorPosition> cursor = input_.Cursor()) {
        baseline_.LastCursorX = cursor->x;
        baseline_.LastCursorY = cursor->y;
    }
}

bool ActivityDetector::KeyPressedSinceLastQuery() {
    // Every key is queried, also after a press was found, because each query clears
    // that key's pressed-since bit; a later check must not report an old press.
    bool pressed = false;
    for (int virtualKey = kFirstVirtualKey; virtualKey <= kLastVirtualKey; ++virtualKey) {
        if ((input_.KeyState(virtualKey) & kPressedSinceLastQuery) != 0) {
            pressed = true;
        }
    }
    return pressed;
}

bool ActivityDetector::AnyKeyDownOrPressed() {
    bool any = false;
    for (int virtualKey = kFirstVirtualKey; virtualKey <= kLastVirtualKey; ++virtualKey) {
        if ((input_.KeyState(virtualKey) & (kPressedSinceLastQuery | kDownNow)) != 0) {
            any = true;
        }
    }
    return any;
}

}  // namespace dozewarden
