#include "window/WindowWatch.h"

namespace dozewarden {

void QuitEntryPace::Note(std::uint32_t count, std::uint64_t now) {
    if (count == 0) return;
    if (held_ == 0) heldSince_ = now;
    held_ += count;
}

std::optional<QuitEntryPace::Due> QuitEntryPace::TakeDue(std::uint64_t now) {
    if (held_ == 0 || DueInMs(now) != std::uint64_t{0}) return std::nullopt;
    const Due due{held_, heldSince_};
    held_ = 0;
    lastEntryAt_ = now;
    return due;
}

std::optional<std::uint64_t> QuitEntryPace::DueInMs(std::uint64_t now) const {
    if (held_ == 0) return std::nullopt;
    // A clock that went back (a test's, or a reading taken on another thread a moment
    // earlier) holds nothing back for longer than the pace.
    if (!lastEntryAt_ || now < *lastEntryAt_ || now - *lastEntryAt_ >= kPaceMs) return 0;
    return *lastEntryAt_ + kPaceMs - now;
}

void PaintWatch::ShowAsked(std::uint64_t now) {
    askedAt_ = now;
    reported_ = false;
}

void PaintWatch::Settled() { askedAt_.reset(); }

bool PaintWatch::TakeLate(std::uint64_t now) {
    const std::optional<std::uint64_t> waiting = WaitingMs(now);
    if (reported_ || !waiting || *waiting < kLateMs) return false;
    reported_ = true;
    return true;
}

std::optional<std::uint64_t> PaintWatch::WaitingMs(std::uint64_t now) const {
    if (!askedAt_) return std::nullopt;
    return now > *askedAt_ ? now - *askedAt_ : 0;
}

}  // namespace dozewarden
