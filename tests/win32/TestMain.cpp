#include <gtest/gtest.h>

#include "common/WindowsApi.h"

namespace {

// Under Wine a crashing test can exit with 0; end every crash with a failure code.
LONG WINAPI FailOnCrash(EXCEPTION_POINTERS*) {
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::SetUnhandledExceptionFilter(&FailOnCrash);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
