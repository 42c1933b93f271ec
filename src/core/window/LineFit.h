#pragma once

#include <functional>

namespace dozewarden {

// The smallest size, in tenths of a point, that a line's text may be shrunk
// to so that all of it fits: below about 8 points a warning is no longer read at a glance.
inline constexpr int kSmallestFontPointTenths = 80;

// The largest character height from largest down to smallest at which fits says the
// text fits its line; smallest when none does. fits must hold for every height below
// one at which it holds (a smaller font never needs more room).
int FittingFontHeight(int largest, int smallest, const std::function<bool(int)>& fits);

}  // namespace dozewarden
