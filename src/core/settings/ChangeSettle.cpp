#include "settings/ChangeSettle.h"

#include <algorithm>

namespace dozewarden {

std::uint64_t SettleDelay(std::uint64_t firstChange, std::uint64_t lastChange, std::uint64_t now) {
    const std::uint64_t due =
        std::min(lastChange + kSettleQuietMs, firstChange + kSettleCeilingMs);
    return due > now ? due - now : 0;
}

}  // namespace dozewarden
