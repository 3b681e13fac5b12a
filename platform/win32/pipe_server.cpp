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

    // Starts the connect call; its event is set once a client is there,
    // also for one that came before the call. False with LastError.
    bool Connect() {
        ResetEvent(overlapped.hEvent);
        if (ConnectNamedPipe(pipe, &overlapped)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED) {
            SetEvent(overlapped.hEvent);
            return true;
        }
        return error == ERROR_IO_PENDING;
    }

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
    if (!instance->Connect()) {
        const DWORD error = GetLastError();
        instance.reset();
        return FailWith(error, nullptr);
    }
    return instance;
}

PipeHandle PipeListener::Accept(uint32_t timeoutMilliseconds) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        if (waiting_.empty()) return FailWith(kErrorGeneralFailure, PipeHandle::None);
        std::vector<HANDLE> events;
        for (const auto& instance : waiting_) events.push_back(instance->overlapped.hEvent);
        const ULONGLONG now = GetTickCount64();
        const auto left = static_cast<DWORD>(now < deadline ? deadline - now : 0);
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, left);
        if (woken == WAIT_TIMEOUT) return FailWith(kErrorTimeout, PipeHandle::None);
        if (woken >= WAIT_OBJECT_0 + events.size()) return PipeHandle::None;

        const size_t index = woken - WAIT_OBJECT_0;
        Instance& instance = *waiting_[index];
        DWORD unused = 0;
        if (GetOverlappedResult(instance.pipe, &instance.overlapped, &unused, FALSE)) return TakeConnected(index);
        // A connect call ends with the thread that made it: this one makes it again.
        if (GetLastError() == ERROR_OPERATION_ABORTED && instance.Connect()) continue;
        // A client that came and went, or a broken instance: a fresh one takes its place.
        Replace(index);
    }
}

PipeHandle PipeListener::TakeConnected(size_t index) {
    std::unique_ptr<Instance> connected = std::move(waiting_[index]);
    // The next client finds an instance waiting while this one is served.
    Replace(index);
    const HANDLE pipe = connected->pipe;
    connected->pipe = INVALID_HANDLE_VALUE;
    return AdoptPipe(pipe, PipeEndUse::ReadWrite);
}

void PipeListener::Replace(size_t index) {
    waiting_[index] = Wait(false);
    if (!waiting_[index]) waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace Lyra::Platform
