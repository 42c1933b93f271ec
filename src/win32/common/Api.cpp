#include "common/Api.h"

namespace dozewarden::win32 {

Win32Api& Api() {
    static Win32Api api;
    return api;
}

}  // namespace dozewarden::win32
