#pragma once

#include "common/Handles.h"

namespace dozewarden::win32 {

// Processes, threads and events, all closed with CloseHandle.
using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernelHandle>;

}  // namespace dozewarden::win32
