#include "StatusPipe.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "GuardSecurity.h"
#include "ServiceApi.h"
#include "common/SystemMessage.h"
#include "common/WideText.h"
#include "service/ServiceTexts.h"

#include <sddl.h>

namespace dozewarden::win32 {

namespace {

// Full control for SYSTEM and Administrators, nothing for anybody else, nothing inherited.
constexpr wchar_t kPipeSecurity[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
// A client that does not read its answer holds the service's loop this long at most.
constexpr DWORD kWriteWaitMs = 3000;

CallFailure Failure(const char* call, DWORD error) {
    return {call, error, SystemMessage(error)};
}

// The process of the running service: 0 when it is not running (or not installed), or
// the error of the call that could not ask.
struct ServiceProcess {
    DWORD id = 0;
    DWORD error = NO_ERROR;
};
ServiceProcess ServiceProcessId() {
    const UniqueServiceHandle manager(
        ServiceCalls().OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return {0, ::GetLastError()};
    const UniqueServiceHandle service(ServiceCalls().OpenServiceW(
        manager.Get(), ToWide(kServiceName).c_str(), SERVICE_QUERY_STATUS));
    if (!service) {
        const DWORD error = ::GetLastError();
        return {0, error == ERROR_SERVICE_DOES_NOT_EXIST ? NO_ERROR : error};
    }
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!ServiceCalls().QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO,
                                             reinterpret_cast<BYTE*>(&status), sizeof(status),
                                             &needed)) {
        return {0, ::GetLastError()};
    }
    return {status.dwCurrentState == SERVICE_RUNNING ? status.dwProcessId : 0, NO_ERROR};
}

}  // namespace

StatusPipe::~StatusPipe() {
    // A connect still pending refers to connect_: cancel it before the handle goes.
    if (pipe_) ::CancelIoEx(pipe_.Get(), &connect_);
}

std::optional<CallFailure> StatusPipe::Start() {
    UniqueSecurityDescriptor descriptor;
    if (!ServiceCalls().ConvertStringSecurityDescriptorToSecurityDescriptorW(
            kPipeSecurity, SDDL_REVISION_1, descriptor.Put(), nullptr)) {
        const DWORD error = ::GetLastError();
        (void)descriptor.Release();
        return Failure("ConvertStringSecurityDescriptorToSecurityDescriptorW", error);
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    event_ = UniqueKernelHandle(ServiceCalls().CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event_) return Failure("CreateEventW", ::GetLastError());
    const HANDLE pipe = ServiceCalls().CreateNamedPipeW(
        kStatusPipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 64 * 1024, 64, 0, &attributes);
    if (pipe == INVALID_HANDLE_VALUE) {
        event_.Reset();
        return Failure("CreateNamedPipeW", ::GetLastError());
    }
    pipe_ = UniqueKernelHandle(pipe);
    return Listen();
}

std::optional<CallFailure> StatusPipe::Listen() {
    connect_ = OVERLAPPED{};
    connect_.hEvent = event_.Get();
    ::ResetEvent(event_.Get());
    connected_ = false;
    if (ServiceCalls().ConnectNamedPipe(pipe_.Get(), &connect_)) {
        ::SetEvent(event_.Get());
        return std::nullopt;
    }
    const DWORD error = ::GetLastError();
    switch (error) {
        case ERROR_IO_PENDING:
            return std::nullopt;
        // A client that came between the disconnect and this call is connected already;
        // one that came and went is answered as one that does not read, and disconnected.
        case ERROR_PIPE_CONNECTED:
        case ERROR_NO_DATA:
            ::SetEvent(event_.Get());
            return std::nullopt;
        default:
            // No client can connect any more: the pipe is given up, and with it the event
            // that the service's loop waits on.
            pipe_.Reset();
            event_.Reset();
            return Failure("ConnectNamedPipe", error);
    }
}

std::optional<CallFailure> StatusPipe::Answer(const std::string& text, const std::string& json,
                                              const std::string& view) {
    if (!pipe_) return std::nullopt;
    std::string documents = text;
    documents.push_back('\0');
    documents += json;
    documents.push_back('\0');
    documents += view;
    // The end of the answer, after which the client closes its end at once.
    documents.push_back('\0');
    // Each step waits a few seconds at most: a client that does not read holds the loop no
    // longer. A disconnect discards what the client has not read, so the service waits for
    // the client to close its end (a read that ends with a broken pipe) before it.
    const UniqueKernelHandle done(ServiceCalls().CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) {
        // This client goes without an answer (its end reads one cut short); the next may
        // have one.
        ::DisconnectNamedPipe(pipe_.Get());
        return Listen();
    }
    const auto finish = [this, &done](OVERLAPPED& operation, BOOL started) {
        DWORD count = 0;
        if (!started && ::GetLastError() != ERROR_IO_PENDING) return;
        if (::WaitForSingleObject(done.Get(), kWriteWaitMs) != WAIT_OBJECT_0) {
            ::CancelIoEx(pipe_.Get(), &operation);
        }
        ::GetOverlappedResult(pipe_.Get(), &operation, &count, TRUE);
    };
    OVERLAPPED write{};
    write.hEvent = done.Get();
    DWORD count = 0;
    finish(write, ::WriteFile(pipe_.Get(), documents.data(), static_cast<DWORD>(documents.size()),
                              &count, &write));
    ::ResetEvent(done.Get());
    OVERLAPPED closed{};
    closed.hEvent = done.Get();
    char ignored = 0;
    finish(closed, ::ReadFile(pipe_.Get(), &ignored, 1, &count, &closed));
    ::DisconnectNamedPipe(pipe_.Get());
    return Listen();
}

std::string ReadStatusDocuments(HANDLE pipe) {
    // The three parts each end with a NUL; the service waits for this end to close before
    // it lets the connection go (an older service, which ends the last part with nothing,
    // lets it go after a few seconds).
    std::string documents;
    char buffer[16 * 1024];
    DWORD read = 0;
    while (std::count(documents.begin(), documents.end(), '\0') < 3 &&
           ::ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        documents.append(buffer, read);
    }
    return documents;
}

StatusAnswer AskServiceForStatus(StatusPart part) {
    const auto [service, stateError] = ServiceProcessId();
    if (stateError != NO_ERROR) {
        return {std::nullopt, "The service's state cannot be read (error " +
                                  std::to_string(stateError) + ")."};
    }
    if (service == 0) return {std::nullopt, "The Dozewarden service is not running."};
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 5 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = ::CreateFileW(kStatusPipeName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) break;
        const DWORD error = ::GetLastError();
        if (error != ERROR_PIPE_BUSY) {
            return {std::nullopt, error == ERROR_ACCESS_DENIED
                                      ? "Only an administrator (elevated) can ask the service."
                                      : "The service does not answer (error " +
                                            std::to_string(error) + ")."};
        }
        ::WaitNamedPipeW(kStatusPipeName, 2000);
    }
    if (pipe == INVALID_HANDLE_VALUE) return {std::nullopt, "The service is busy; try again."};
    const UniqueKernelHandle owned(pipe);
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &server) || server != service) {
        return {std::nullopt, "The pipe's server is not the Dozewarden service (process " +
                                  std::to_string(server) + "); its answer is not shown."};
    }
    const std::string documents = ReadStatusDocuments(pipe);
    const std::size_t first = documents.find('\0');
    const std::size_t second =
        first == std::string::npos ? std::string::npos : documents.find('\0', first + 1);
    const std::size_t third =
        second == std::string::npos ? std::string::npos : documents.find('\0', second + 1);
    if (second == std::string::npos) {
        return {std::nullopt, "The service's answer was cut short; try again."};
    }
    switch (part) {
        case StatusPart::kText: return {documents.substr(0, first), {}};
        case StatusPart::kJson: return {documents.substr(first + 1, second - first - 1), {}};
        case StatusPart::kView:
            return {documents.substr(second + 1, third == std::string::npos
                                                     ? std::string::npos
                                                     : third - second - 1),
                    {}};
    }
    return {std::nullopt, "unknown part"};
}

int RunStatusCommand(bool json) {
    const StatusAnswer answer = AskServiceForStatus(json ? StatusPart::kJson : StatusPart::kText);
    if (!answer.document) {
        std::fprintf(stderr, "%s\n", answer.failure.c_str());
        return 1;
    }
    std::fwrite(answer.document->data(), 1, answer.document->size(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace dozewarden::win32
