#pragma once

#include "common/Api.h"

namespace dozewarden::win32::testing {

// Lets a test replace entries of the program's table of Windows calls, and puts the
// real ones back when it ends.
class ApiPatch {
public:
    ApiPatch() : saved_(Api()) {}
    ~ApiPatch() { Api() = saved_; }
    ApiPatch(const ApiPatch&) = delete;
    ApiPatch& operator=(const ApiPatch&) = delete;

private:
    Win32Api saved_;
};

}  // namespace dozewarden::win32::testing
