#pragma once

#include <utility>

// Move-only owner of one Win32 handle, released with Close; Invalid marks "none".
template <typename Handle, auto Close, Handle Invalid = Handle{}>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    ~Owned() {
        if (handle_ != Invalid) {
            Close(handle_);
        }
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Invalid)) {}
    Owned& operator=(Owned&&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Invalid; }

private:
    Handle handle_ = Invalid;
};
