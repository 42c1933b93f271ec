#pragma once

#include <string>

#include "common/WindowsApi.h"

namespace dozewarden::win32 {

// This program's own full path; empty when Windows cannot tell it.
inline std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (path.size() <= 32768) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
    return {};
}

}  // namespace dozewarden::win32
