#pragma once

#include <cstdint>
#include <optional>

namespace dozewarden {

// Quits the guard did not ask for. It never posts WM_QUIT itself, so each one that
// arrives came from another program of the desktop (to a window or to the thread) and
// changes nothing. They are counted as they come and reported in a warning entry at most
// once a pace: the first at once, so that an attack is seen when it begins, and then
// one a minute with how many came since, so that a flood cannot flood the log.
class QuitEntryPace {
public:
    static constexpr std::uint64_t kPaceMs = 60'000;

    // count more quits came, seen at now.
    void Note(std::uint32_t count, std::uint64_t now);
    // How many to report now, and since when they came; none while the pace holds them
    // or nothing came. Taking them starts the pace anew.
    struct Due {
        std::uint64_t count = 0;
        std::uint64_t since = 0;  // clock reading of the first of them
    };
    std::optional<Due> TakeDue(std::uint64_t now);
    // Milliseconds until quits held back may be reported; empty when none are held.
    std::optional<std::uint64_t> DueInMs(std::uint64_t now) const;

private:
    std::uint64_t held_ = 0;
    std::uint64_t heldSince_ = 0;
    std::optional<std::uint64_t> lastEntryAt_;
};

// Whether the window's thread showed the warning in time. The checks run on a thread of
// their own and only ask the window's thread to show it; a thread that other programs
// keep busy with messages may show it late or not at all. That is one warning entry per
// warning asked for, once it has waited kLateMs; the count and the action go on all the
// same.
class PaintWatch {
public:
    static constexpr std::uint64_t kLateMs = 2000;

    // The checks asked for the warning at now (it was hidden until then).
    void ShowAsked(std::uint64_t now);
    // The checks hid it again, or the window's thread has shown it.
    void Settled();
    // At a check: true once per warning asked for that the window's thread has not shown
    // kLateMs after it was asked.
    bool TakeLate(std::uint64_t now);
    // How long the warning asked for has waited; empty when none waits.
    std::optional<std::uint64_t> WaitingMs(std::uint64_t now) const;

private:
    std::optional<std::uint64_t> askedAt_;
    bool reported_ = false;
};

}  // namespace dozewarden
