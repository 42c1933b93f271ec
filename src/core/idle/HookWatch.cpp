#include "idle/HookWatch.h"

namespace dozewarden {

bool HookWatch::Silent(std::optional<std::uint32_t> sessionTick, std::uint32_t nowTick,
                       bool eventsSeen, bool warningJustShown) {
    if (!sessionTick) {
        return false;  // nothing to compare with; the hooks are trusted
    }
    const bool moved = (lastTick_ && *sessionTick != *lastTick_) || pending_;
    pending_ = false;
    if (!moved || eventsSeen || warningJustShown) {
        lastTick_ = sessionTick;
        return false;
    }
    // Ages wrap correctly in 32 bits, as the tick count does.
    if (static_cast<std::uint32_t>(nowTick - *sessionTick) < kGraceMs) {
        pending_ = true;
        return false;
    }
    lastTick_ = sessionTick;
    return true;
}

}  // namespace dozewarden
