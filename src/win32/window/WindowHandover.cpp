#include "window/WindowHandover.h"

#include "common/SystemMessage.h"

namespace dozewarden::win32 {

std::optional<CallFailure> WindowHandover::Create() {
    // Auto-reset: one wake-up takes everything published until then.
    event_ = UniqueKernelHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_) return LastFailureOf("CreateEventW");
    return std::nullopt;
}

void WindowHandover::SetStatusText(const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (wish_.status == text) return;
    wish_.status = text;
    changed_ = true;
}

void WindowHandover::SetTimerText(const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (wish_.timer == text) return;
    wish_.timer = text;
    changed_ = true;
}

void WindowHandover::Show() {
    const std::lock_guard lock(mutex_);
    if (wish_.visible) return;
    wish_.visible = true;
    ++wish_.show;
    paint_.ShowAsked(clock_.NowMilliseconds());
    changed_ = true;
}

void WindowHandover::Hide() {
    const std::lock_guard lock(mutex_);
    if (!wish_.visible) return;
    wish_.visible = false;
    paint_.Settled();
    changed_ = true;
}

void WindowHandover::SetFlashing(bool enabled) {
    const std::lock_guard lock(mutex_);
    if (wish_.flashing == enabled) return;
    wish_.flashing = enabled;
    changed_ = true;
}

void WindowHandover::MakeTopMost() {
    const std::lock_guard lock(mutex_);
    wish_.topMost = true;
    ++wish_.topMostAsks;
    changed_ = true;
}

void WindowHandover::MakeNotTopMost() {
    const std::lock_guard lock(mutex_);
    if (!wish_.topMost) return;
    wish_.topMost = false;
    changed_ = true;
}

void WindowHandover::WatchWheel(bool watch) {
    const std::lock_guard lock(mutex_);
    if (wish_.wheel == watch) return;
    wish_.wheel = watch;
    changed_ = true;
}

void WindowHandover::SettingsChanged(const Settings& settings, const ShownTexts& texts) {
    const std::lock_guard lock(mutex_);
    wish_.settings = settings;
    wish_.texts = texts;
    changed_ = true;
}

void WindowHandover::Publish() {
    if (!changed_) return;
    changed_ = false;
    // A failed SetEvent leaves the wish for the next one; the checks do not depend on it.
    (void)::SetEvent(event_.Get());
}

std::optional<std::uint64_t> WindowHandover::TakeLate() {
    {
        const std::lock_guard lock(mutex_);
        if (wish_.visible && shown_ == wish_.show) paint_.Settled();
    }
    const std::uint64_t now = clock_.NowMilliseconds();
    const std::optional<std::uint64_t> waiting = paint_.WaitingMs(now);
    if (!paint_.TakeLate(now)) return std::nullopt;
    return *waiting / 1000;
}

WindowWish WindowHandover::Take() {
    const std::lock_guard lock(mutex_);
    WindowWish wish = wish_;
    wish_.settings.reset();
    wish_.texts.reset();
    return wish;
}

void WindowHandover::Shown(std::uint64_t show) {
    const std::lock_guard lock(mutex_);
    shown_ = show;
}

}  // namespace dozewarden::win32
