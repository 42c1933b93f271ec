#include "idle/DeviceInput.h"

#include <utility>

namespace dozewarden {

DeviceInput::DeviceInput(std::uint32_t tick, CursorPosition cursor)
    : tick_(tick), cursor_(cursor) {}

void DeviceInput::Note(const InputEvent& event) {
    const std::lock_guard lock(mutex_);
    eventSeen_ = true;
    if (event.injected) {
        if (!droppedReported_) {
            injectedDropped_ = true;
        }
        return;
    }
    // Two device events within one millisecond of the last one seen would leave the
    // tick as it was; one more keeps the change visible to the next check.
    tick_ = event.tick != tick_ ? event.tick : event.tick + 1;
    if (event.kind != InputEvent::Kind::kKey) {
        cursor_ = event.point;
    }
    if (event.kind == InputEvent::Kind::kWheel) {
        wheelTurned_ = true;
    }
}

void DeviceInput::ReportInjectedAgain() {
    const std::lock_guard lock(mutex_);
    droppedReported_ = false;
}

bool DeviceInput::TakeEventSeen() {
    const std::lock_guard lock(mutex_);
    return std::exchange(eventSeen_, false);
}

bool DeviceInput::TakeInjectedDropped() {
    const std::lock_guard lock(mutex_);
    if (!injectedDropped_) {
        return false;
    }
    injectedDropped_ = false;
    droppedReported_ = true;
    return true;
}

std::optional<std::uint32_t> DeviceInput::LastInputTick() {
    const std::lock_guard lock(mutex_);
    return tick_;
}

std::optional<CursorPosition> DeviceInput::Cursor() {
    const std::lock_guard lock(mutex_);
    return cursor_;
}

bool DeviceInput::TakeWheelTurned() {
    const std::lock_guard lock(mutex_);
    return std::exchange(wheelTurned_, false);
}

}  // namespace dozewarden
