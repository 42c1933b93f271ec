#include "common/Api.h"
#include "common/UniqueHandle.h"

namespace dozewarden::win32 {
namespace {

void ReleaseLibrary(HMODULE library) { ::FreeLibrary(library); }
using UniqueLibrary = UniqueHandle<HMODULE, ReleaseLibrary>;

// A function of a system DLL, looked up once; only the system folder is searched, never
// the program's own.
struct LateFunction {
    UniqueLibrary library;
    FARPROC function = nullptr;
};

LateFunction Lookup(const wchar_t* dll, const char* name) {
    LateFunction found;
    found.library = UniqueLibrary(::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (found.library) {
        found.function = ::GetProcAddress(found.library.Get(), name);
    }
    return found;
}

template <typename Function>
Function As(FARPROC function) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

}  // namespace

LONG WINAPI LateCallNtPowerInformation(int level, void* input, ULONG inputSize, void* output,
                                       ULONG outputSize) {
    using Call = LONG(WINAPI*)(int, void*, ULONG, void*, ULONG);
    static const LateFunction call = Lookup(L"powrprof.dll", "CallNtPowerInformation");
    if (!call.function) {
        return static_cast<LONG>(0xC0000002L);  // STATUS_NOT_IMPLEMENTED
    }
    return As<Call>(call.function)(level, input, inputSize, output, outputSize);
}

HRESULT WINAPI LateSHQueryUserNotificationState(int* state) {
    using Call = HRESULT(WINAPI*)(int*);
    static const LateFunction call = Lookup(L"shell32.dll", "SHQueryUserNotificationState");
    if (!call.function) {
        return E_NOTIMPL;
    }
    return As<Call>(call.function)(state);
}

HRESULT WINAPI LateGetDpiForMonitor(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY) {
    using Call = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const LateFunction call = Lookup(L"shcore.dll", "GetDpiForMonitor");
    if (!call.function) {
        return E_NOTIMPL;
    }
    return As<Call>(call.function)(monitor, dpiType, dpiX, dpiY);
}

BOOL WINAPI LateSystemParametersInfoForDpi(UINT action, UINT parameter, void* value, UINT update,
                                           UINT dpi) {
    using Call = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const LateFunction call = Lookup(L"user32.dll", "SystemParametersInfoForDpi");
    if (!call.function) {
        return ::SystemParametersInfoW(action, parameter, value, update);
    }
    return As<Call>(call.function)(action, parameter, value, update, dpi);
}

}  // namespace dozewarden::win32
