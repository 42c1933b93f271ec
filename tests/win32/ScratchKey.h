#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/WindowsApi.h"

namespace dozewarden::win32::testing {

// A registry key of the test's own under HKEY_CURRENT_USER, removed with everything
// in it when the test ends.
class ScratchKey {
public:
    explicit ScratchKey(std::wstring subkey) : subkey_(std::move(subkey)) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, subkey_.c_str());
        ::RegCreateKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &key_, nullptr);
    }
    ~ScratchKey() {
        ::RegCloseKey(key_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, subkey_.c_str());
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    void SetRaw(const std::wstring& name, DWORD type, const void* data, std::size_t size) {
        ::RegSetValueExW(key_, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                         static_cast<DWORD>(size));
    }
    // A text with its terminating NUL.
    void SetText(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ) {
        SetRaw(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }
    void SetNumber(const std::wstring& name, DWORD number) {
        SetRaw(name, REG_DWORD, &number, sizeof(number));
    }

private:
    std::wstring subkey_;
    HKEY key_ = nullptr;
};

}  // namespace dozewarden::win32::testing
