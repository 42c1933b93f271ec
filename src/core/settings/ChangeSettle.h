#pragma once

#include <cstdint>

namespace dozewarden {

// Changes of the settings keys come in bursts (a policy update rewrites every value), so
// they are read once the keys have been quiet for a moment; but never later than a few
// seconds after the first change of a burst, however busy the registry stays.
inline constexpr std::uint64_t kSettleQuietMs = 1000;
inline constexpr std::uint64_t kSettleCeilingMs = 4000;

// Milliseconds from now until the changes are read: firstChange and lastChange are the
// clock readings of the burst's first and latest change.
std::uint64_t SettleDelay(std::uint64_t firstChange, std::uint64_t lastChange, std::uint64_t now);

}  // namespace dozewarden
