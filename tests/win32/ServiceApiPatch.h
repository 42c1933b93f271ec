#pragma once

#include <string>

#include "ServiceApi.h"
#include "common/Api.h"

namespace dozewarden::win32::testing {

// Lets a test replace entries of both tables the service calls through (its own and the
// one of the code it shares with the guard), and puts the real ones back when it ends.
class ServiceApiPatch {
public:
    ServiceApiPatch() : savedService_(ServiceCalls()), savedShared_(Api()) {}
    ~ServiceApiPatch() {
        ServiceCalls() = savedService_;
        Api() = savedShared_;
    }
    ServiceApiPatch(const ServiceApiPatch&) = delete;
    ServiceApiPatch& operator=(const ServiceApiPatch&) = delete;

private:
    ServiceApi savedService_;
    Win32Api savedShared_;
};

// The status pipe's name for this test process: the service loops of tests that run side
// by side would otherwise take it from each other (and write the entry of a pipe that
// cannot be made).
inline const std::wstring& TestPipeName() {
    static const std::wstring name =
        L"\\\\.\\pipe\\Dozewarden.Status.Test." + std::to_wstring(::GetCurrentProcessId());
    return name;
}
inline HANDLE WINAPI CreateTestPipe(LPCWSTR, DWORD openMode, DWORD pipeMode, DWORD instances,
                                    DWORD outSize, DWORD inSize, DWORD timeout,
                                    LPSECURITY_ATTRIBUTES security) {
    return ::CreateNamedPipeW(TestPipeName().c_str(), openMode, pipeMode, instances, outSize,
                              inSize, timeout, security);
}

// While it lives, the service makes its status pipe under TestPipeName.
class OwnStatusPipe {
public:
    OwnStatusPipe() { ServiceCalls().CreateNamedPipeW = &CreateTestPipe; }

private:
    ServiceApiPatch restore_;
};

}  // namespace dozewarden::win32::testing
