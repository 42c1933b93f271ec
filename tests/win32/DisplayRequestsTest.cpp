#include <gtest/gtest.h>

#include "common/Api.h"
#include "window/DisplayRequests.h"

namespace dozewarden::win32 {
namespace {

// The two calls come from DLLs that the exe does not import; they are found at run time.
// Wine's answers are fixed: no display request (the state holds only ES_USER_PRESENT, also
// while a program asks for the display), and the shell accepts notifications.
TEST(SystemDisplayRequests, FindsItsCallsAndUnderWineNothingKeepsTheDisplayOn) {
    ULONG state = 0xFFFFFFFF;
    EXPECT_EQ(Api().CallNtPowerInformation(16, nullptr, 0, &state, sizeof(state)), 0);
    EXPECT_EQ(state & ES_DISPLAY_REQUIRED, 0u);
    int shell = 0;
    EXPECT_EQ(Api().SHQueryUserNotificationState(&shell), S_OK);
    EXPECT_EQ(shell, 5);  // QUNS_ACCEPTS_NOTIFICATIONS
    EXPECT_FALSE(SystemDisplayRequests().DisplayKeptOn());
}

}  // namespace
}  // namespace dozewarden::win32
