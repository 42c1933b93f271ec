#pragma once

#include <cstdint>
#include <optional>

namespace dozewarden {

// Whether the low-level input hooks still get the session's input. Windows removes a hook
// without a word when it answers too slowly (a busy machine, a debugger); from then on no
// device input would count. The session's last-input tick tells: when it moved and the
// hooks saw no event at all since the previous look, they are gone.
class HookWatch {
public:
    // The hooks are called within moments of the input, but a tick this young may belong
    // to input whose hooks have yet to run: it is judged at the next look.
    static constexpr std::uint32_t kGraceMs = 1000;

    // One look at the check: sessionTick is the session's last-input tick (empty when it
    // cannot be read), nowTick the tick count now, eventsSeen whether the hooks noted any
    // event since the previous look, warningJustShown whether the previous check showed the
    // warning (which can move the tick by itself). True when the hooks are silent.
    bool Silent(std::optional<std::uint32_t> sessionTick, std::uint32_t nowTick, bool eventsSeen,
                bool warningJustShown);
    // The hooks were set anew: the present tick is the one compared with.
    void Restart(std::optional<std::uint32_t> sessionTick) { lastTick_ = sessionTick; }

private:
    std::optional<std::uint32_t> lastTick_;
    bool pending_ = false;  // a young tick, no event yet: judged at the next look
};

}  // namespace dozewarden
