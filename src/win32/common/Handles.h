#pragma once

#include "common/UniqueHandle.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

namespace detail {
inline void CloseKey(HKEY key) { ::RegCloseKey(key); }
inline void CloseEventSource(HANDLE source) { ::DeregisterEventSource(source); }
inline void CloseKernelHandle(HANDLE handle) { ::CloseHandle(handle); }
inline void DeleteGdiObject(HGDIOBJ object) { ::DeleteObject(object); }
inline void DestroyWindowHandle(HWND window) { ::DestroyWindow(window); }
}  // namespace detail

using UniqueKey = UniqueHandle<HKEY, detail::CloseKey>;
using UniqueEventSource = UniqueHandle<HANDLE, detail::CloseEventSource>;
using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernelHandle>;
using UniqueToken = UniqueKernelHandle;
using UniqueFont = UniqueHandle<HFONT, detail::DeleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::DeleteGdiObject>;
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;

}  // namespace dozewarden::win32
