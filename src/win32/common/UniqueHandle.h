#pragma once

#include <utility>

namespace dozewarden::win32 {

// Move-only owner of a handle that is released with Close; Invalid marks "none".
template <typename Handle, auto Close, Handle Invalid = Handle{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Invalid)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, Invalid);
        }
        return *this;
    }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Invalid; }

    // For out-parameters: releases what is held and hands out the slot.
    Handle* Put() {
        Reset();
        return &handle_;
    }

    // Gives up ownership without closing.
    Handle Release() { return std::exchange(handle_, Invalid); }

    void Reset() {
        if (handle_ != Invalid) {
            Close(std::exchange(handle_, Invalid));
        }
    }

private:
    Handle handle_ = Invalid;
};

}  // namespace dozewarden::win32
