// The service's decisions under load: its real loop (GuardService::Serve, with the keeper,
// the clean-up and the thread-pool waits) driven through its seam by N simulated sessions
// that log on, whose guards end and are started again, that are left disconnected and
// logged off, after which the computer nobody uses is shut down. A simulated guard is an
// event, so what is measured is the service, not Wine's process creation.
//   service-sessions.exe [N] [IDLE_SECONDS] [--sync]
// Prints, for each phase, the process's CPU time and its working set (VmRSS under Wine)
// in all and per session, on one line each. With --sync it prints "sample PHASE" at the
// end of each phase and waits for a line on its input, so that bench/service-sessions.sh
// can take Linux's figures of the process at that moment.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "FakeServiceSystem.h"
#include "GuardService.h"
#include "entries/GuardTexts.h"

namespace {

using namespace std::chrono_literals;
using dozewarden::SessionState;
using dozewarden::win32::FakeServiceSystem;
using dozewarden::win32::GuardService;

struct Sample {
    double cpuMs = 0;
    double workingSetKiB = 0;
};

// GetProcessTimes counts in 10 ms ticks under Wine; bench/service-sessions.sh takes the
// scheduler's nanoseconds from Linux at each "sample" line instead.
Sample Take() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
    };
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    return {(ticks(kernel) + ticks(user)) / 10000.0, static_cast<double>(memory.WorkingSetSize) / 1024.0};
}

bool Wait(const std::function<bool()>& done, const char* what) {
    if (FakeServiceSystem::WaitUntil(done, 120s)) return true;
    std::fprintf(stderr, "timed out: %s\n", what);
    return false;
}

void Report(const char* phase, const Sample& before, const Sample& after, unsigned sessions,
            double seconds) {
    const double cpu = after.cpuMs - before.cpuMs;
    const double memory = after.workingSetKiB - before.workingSetKiB;
    std::printf("%-22s %6u sessions %9.1f ms CPU %8.1f us/session %9.0f KiB RSS %+8.0f KiB %7.2f KiB/session %6.1f s\n",
                phase, sessions, cpu, cpu * 1000.0 / sessions, after.workingSetKiB, memory,
                memory / sessions, seconds);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const unsigned sessions = argc > 1 ? static_cast<unsigned>(std::wcstoul(argv[1], nullptr, 10)) : 1000;
    const unsigned idleSeconds = argc > 2 ? static_cast<unsigned>(std::wcstoul(argv[2], nullptr, 10)) : 20;
    const bool sync = argc > 3 && std::wstring(argv[3]) == L"--sync";
    FakeServiceSystem system;
    system.KeepTexts(false);
    system.SetComputerPolicy(
        {{"NoUserAction", "shutdown"}, {"NoUserSeconds", "02"}, {"DisconnectedSeconds", "01"}});
    // Limits of a second or two, below the service's least of a minute, so that its
    // clean-up acts within the bench's phases.
    GuardService service(system, L"C:\\dw\\dozewarden.exe", L"L:lock T:600", {},
                         dozewarden::CleanupTimings{.leastSeconds = 1});
    std::thread serving([&] { service.Serve(); });
    std::this_thread::sleep_for(500ms);

    int status = 0;
    auto phaseStart = std::chrono::steady_clock::now();
    Sample last = Take();
    const auto phase = [&](const char* name) {
        if (sync) {
            std::printf("sample %s\n", name);
            std::fflush(stdout);
            char line[16];
            if (std::fgets(line, sizeof(line), stdin) == nullptr) status = 1;
        }
        const Sample now = Take();
        const auto end = std::chrono::steady_clock::now();
        Report(name, last, now, sessions, std::chrono::duration<double>(end - phaseStart).count());
        last = now;
        phaseStart = end;
    };
    phase("service started");

    for (unsigned id = 1; id <= sessions; ++id) {
        system.SetSession(id, SessionState::kActive, "user" + std::to_string(id));
        service.PostSessionChange(5, id);  // WTS_SESSION_LOGON
    }
    if (!Wait([&] { return service.GuardCount() == sessions; }, "every session guarded")) status = 1;
    phase("logon, guard started");

    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    phase("idle");

    for (unsigned id = 1; id <= sessions; ++id) system.EndGuardOf(id, 1);
    if (!Wait([&] { return system.EntryCount(dozewarden::kEventGuardRestarted) == sessions; },
              "every guard started again")) {
        status = 1;
    }
    phase("guard ended, restarted");

    for (unsigned id = 1; id <= sessions; ++id) {
        system.SetSession(id, SessionState::kDisconnected, "user" + std::to_string(id));
        service.PostSessionChange(4, id);  // WTS_REMOTE_DISCONNECT
    }
    if (!Wait([&] { return system.LogOffs().size() == sessions; }, "every disconnected session logged off")) {
        status = 1;
    }
    phase("disconnected, log-off");

    // What Windows does then: the session's guard ends with it, and the log-off is told.
    for (unsigned id = 1; id <= sessions; ++id) {
        system.EndGuardOf(id, 1);
        system.RemoveSession(id);
        service.PostSessionChange(6, id);  // WTS_SESSION_LOGOFF
    }
    if (!Wait([&] { return service.GuardCount() == 0; }, "every guard forgotten")) status = 1;
    phase("logged off");

    if (!Wait([&] { return system.ShutDowns().size() == 1; }, "the computer nobody uses shut down")) {
        status = 1;
    }
    phase("nobody: shutdown");

    service.Stop();
    serving.join();
    std::printf("entries: 1043 %zu, 1044 %zu, 1048 %zu, 1072 %zu, 1074 %zu; guard starts %zu\n",
                system.EntryCount(dozewarden::kEventGuardStarted),
                system.EntryCount(dozewarden::kEventGuardRestarted),
                system.EntryCount(dozewarden::kEventGuardStartFailed),
                system.EntryCount(dozewarden::kEventNoUserAction),
                system.EntryCount(dozewarden::kEventDisconnectedLogOff), system.Starts());
    return status;
}
