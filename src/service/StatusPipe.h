#pragma once

#include <optional>
#include <string>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "session/SessionControl.h"

namespace dozewarden::win32 {

// The pipe through which `dozewarden-service.exe status` asks the running service what it
// guards. Only SYSTEM and Administrators may open it, only from this machine; the service
// makes its first instance, so that no other program can take the name before it, and
// the client checks that the pipe's server is the service's own process.
inline constexpr wchar_t kStatusPipeName[] = L"\\\\.\\pipe\\Dozewarden.Status";

// The service's end: one connection at a time; each is answered with the documents and
// closed. It costs nothing while nobody asks: a connection signals Event().
class StatusPipe {
public:
    StatusPipe() = default;
    StatusPipe(const StatusPipe&) = delete;
    StatusPipe& operator=(const StatusPipe&) = delete;
    ~StatusPipe();

    // Makes the pipe and waits for the first client; the failed call otherwise (the service
    // then runs without status, and Event is nullptr).
    std::optional<CallFailure> Start();
    // Set when a client has connected; nullptr when not started.
    HANDLE Event() const { return event_.Get(); }
    // After Event: writes the documents to the client (waiting at most a few seconds for a
    // client that does not read), closes the connection and waits for the next. The failed
    // call when no next client can connect: from then on Event is nullptr, and the service
    // runs without status as after a failed Start.
    std::optional<CallFailure> Answer(const std::string& text, const std::string& json,
                                      const std::string& view);

private:
    // Waits for the next client; the failed call, with the pipe given up, when it cannot.
    std::optional<CallFailure> Listen();

    UniqueKernelHandle pipe_;
    UniqueKernelHandle event_;
    OVERLAPPED connect_{};
    bool connected_ = false;
};

// The client's end: the service's answer in the form asked for, or why there is none.
struct StatusAnswer {
    std::optional<std::string> document;
    std::string failure;  // for the console: what went wrong, in plain words and the error
};
// Which of the answer's three parts: for the console, as JSON, or the lines `check` reads.
enum class StatusPart { kText, kJson, kView };
// What the client reads of the service's answer: its three parts, each ended by a NUL; it
// stops there, or where the service ends the connection.
std::string ReadStatusDocuments(HANDLE pipe);
StatusAnswer AskServiceForStatus(StatusPart part);

// `dozewarden-service.exe status [--json]`: prints the answer; 0 when there was one.
int RunStatusCommand(bool json);

}  // namespace dozewarden::win32
