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
inline void CloseService(SC_HANDLE handle) { ::CloseServiceHandle(handle); }
// INVALID_HANDLE_VALUE: returns only once no callback of the wait runs any more.
inline void UnregisterPoolWait(HANDLE wait) { ::UnregisterWaitEx(wait, INVALID_HANDLE_VALUE); }
inline void FreeLocalText(wchar_t* text) { ::LocalFree(text); }
}  // namespace detail

using UniqueKey = UniqueHandle<HKEY, detail::CloseKey>;
using UniqueEventSource = UniqueHandle<HANDLE, detail::CloseEventSource>;
using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernelHandle>;
using UniqueToken = UniqueKernelHandle;
using UniqueFont = UniqueHandle<HFONT, detail::DeleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::DeleteGdiObject>;
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
// A thread-pool wait of RegisterWaitForSingleObject; dropping it waits for a running callback.
using UniquePoolWait = UniqueHandle<HANDLE, detail::UnregisterPoolWait>;
// Text the system allocated with LocalAlloc (ConvertSidToStringSidW and the like).
using UniqueLocalText = UniqueHandle<wchar_t*, detail::FreeLocalText>;
// A handle of the service control manager or of a service.
using UniqueServiceHandle = UniqueHandle<SC_HANDLE, detail::CloseService>;

}  // namespace dozewarden::win32
