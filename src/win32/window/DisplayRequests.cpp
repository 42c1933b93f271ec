#include "window/DisplayRequests.h"

#include "common/Api.h"

namespace dozewarden::win32 {
namespace {

constexpr int kSystemExecutionState = 16;      // POWER_INFORMATION_LEVEL
constexpr int kRunningFullScreenDirect3D = 3;  // QUNS_RUNNING_D3D_FULL_SCREEN
constexpr int kPresentationMode = 4;           // QUNS_PRESENTATION_MODE

}  // namespace

bool SystemDisplayRequests::DisplayKeptOn() {
    // QUNS_BUSY (some full-screen program, a browser's full-screen mode too) is left out:
    // it does not say that anything is being watched.
    int shell = 0;
    if (SUCCEEDED(Api().SHQueryUserNotificationState(&shell)) &&
        (shell == kRunningFullScreenDirect3D || shell == kPresentationMode)) {
        return true;
    }
    ULONG state = 0;
    if (Api().CallNtPowerInformation(kSystemExecutionState, nullptr, 0, &state, sizeof(state)) <
            0 ||
        (state & ES_DISPLAY_REQUIRED) == 0) {
        return false;
    }
    // Asked only while some program keeps the display on: listing the sessions costs more.
    return !OtherUserLoggedOn(sessions_.OwnSessionId(), sessions_.ListSessions());
}

}  // namespace dozewarden::win32
