#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/WindowsApi.h"

namespace dozewarden::win32::testing {

// The key under HKEY_CURRENT_USER that holds this test process's scratch keys: tests run
// in parallel in one Wine session, and a key shared between two of them would be
// removed, or written to, under the other's feet.
inline const std::string& ScratchRoot() {
    static const std::string root =
        "Software\\DozewardenTests\\" + std::to_string(::GetCurrentProcessId());
    return root;
}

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
        // The process's root too, once its last scratch key has gone (a key that still
        // has subkeys is not deleted).
        const std::wstring root(ScratchRoot().begin(), ScratchRoot().end());
        for (std::wstring key = subkey_; key.size() > root.size() && key.rfind(root, 0) == 0;) {
            key.resize(key.rfind(L'\\'));
            if (::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str()) != ERROR_SUCCESS) break;
        }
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
