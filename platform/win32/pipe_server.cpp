#include "platform/win32/pipe_server.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/win32/last_error.h"
#include "platform/win32/pipe_end.h"
#include "platform/win32/pipe_name.h"

namespace Lyra::Platform {
namespace {
constexpr DWORD kBufferSize = 64 * 1024;
}

// One pipe instance with its connect call outstanding.
struct PipeListener::Instance {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};

    ~Instance() {
        if (pipe != INVALID_HANDLE_VALUE) {
            CancelIoEx(pipe, &overlapped);
            DWORD unused = 0;
            GetOverlappedResult(pipe, &overlapped, &unused, TRUE);
            CloseHandle(pipe);
        }
        if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
    }
};

std::unique_ptr<PipeListener> PipeListener::Listen(std::string_view name, int backlog) {
    const std::optional<std::string> path = LocalPipeName(name);
    if (!path) return FailWith(kErrorFileNotFound, nullptr);
    // FILE_FLAG_FIRST_PIPE_INSTANCE below refuses a name served already, but
    // not on every system (Wine lets it pass): a served name answers a wait.
    if (WaitNamedPipeA(path->c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND) {
        return FailWith(kErrorAccessDenied, nullptr);
    }
    std::unique_ptr<PipeListener> listener(new PipeListener(*path));
    const int instances = std::clamp(backlog, 1, MAXIMUM_WAIT_OBJECTS);
    for (int i = 0; i < instances; ++i) {
        std::unique_ptr<Instance> instance = listener->Wait(i == 0);
        if (!instance) {
            // Closing the instances made so far must not hide the failure.
            const DWORD error = GetLastError();
            listener.reset();
            return FailWith(error, nullptr);
        }
        listener->waiting_.push_back(std::move(instance));
    }
    return listener;
}

PipeListener::PipeListener(std::string name) : name_(std::move(name)) {}

PipeListener::~PipeListener() = default;

std::unique_ptr<PipeListener::Instance> PipeListener::Wait(bool first) const {
    auto instance = std::make_unique<Instance>();
    instance->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (instance->overlapped.hEvent == nullptr) return nullptr;
    // The first instance claims the name: one that exists already belongs to someone else.
    const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    instance->pipe = CreateNamedPipeA(name_.c_str(), openMode,
                                      PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                      PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, nullptr);
    if (instance->pipe == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        instance.reset();
        return FailWith(error == ERROR_PIPE_BUSY ? kErrorAccessDenied : PipeErrorOf(error), nullptr);
    }
    if (!ConnectNamedPipe(instance->pipe, &instance->overlapped)) {
        const DWORD error = GetLastError();
        // A client that came between the two calls is connected already.
        if (error == ERROR_PIPE_CONNECTED) {
            SetEvent(instance->overlapped.hEvent);
        } else if (error != ERROR_IO_PENDING) {
            instance.reset();
            return FailWith(error, nullptr);
        }
    }
    return instance;
}

PipeHandle PipeListener::Accept(uint32_t timeoutMilliseconds) {
    if (waiting_.empty()) return FailWith(kErrorGeneralFailure, PipeHandle::None);
    std::vector<HANDLE> events;
    for (const auto& instance : waiting_) events.push_back(instance->overlapped.hEvent);
    const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                               timeoutMilliseconds);
    if (woken == WAIT_TIMEOUT) return FailWith(kErrorTimeout, PipeHandle::None);
    if (woken >= WAIT_OBJECT_0 + events.size()) return PipeHandle::None;

    const size_t index = woken - WAIT_OBJECT_0;
    std::unique_ptr<Instance> connected = std::move(waiting_[index]);
    // The next client finds an instance waiting while this one is served.
    waiting_[index] = Wait(false);
    if (!waiting_[index]) waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));

    DWORD unused = 0;
    if (!GetOverlappedResult(connected->pipe, &connected->overlapped, &unused, FALSE)) {
        return FailWith(PipeErrorOf(GetLastError()), PipeHandle::None);
    }
    const HANDLE pipe = connected->pipe;
    connected->pipe = INVALID_HANDLE_VALUE;
    return AdoptPipe(pipe, PipeEndUse::ReadWrite);
}

}  // namespace Lyra::Platform
