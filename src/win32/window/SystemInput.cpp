#include "window/SystemInput.h"

#include <utility>

#include "common/Api.h"

namespace dozewarden::win32 {

std::optional<std::uint32_t> SystemInput::LastInputTick() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof(info);
    if (!Api().GetLastInputInfo(&info)) {
        return std::nullopt;
    }
    return info.dwTime;
}

std::int16_t SystemInput::KeyState(int virtualKey) { return Api().GetAsyncKeyState(virtualKey); }

std::optional<CursorPosition> SystemInput::Cursor() {
    POINT point{};
    if (!Api().GetCursorPos(&point)) {
        return std::nullopt;
    }
    return CursorPosition{point.x, point.y};
}

bool SystemInput::TakeWheelTurned() { return wheelTurned_.exchange(false); }

}  // namespace dozewarden::win32
