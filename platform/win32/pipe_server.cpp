#include "platform/pipe_server.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/pipe_end.h"
#include "platform/win32/pipe_name.h"

namespace Lyra::Platform {
namespace {

// One served instance of the pipe and its connect call. The system ends a
// call with the thread that made it, so the accepting thread makes it.
class Instance {
public:
    // A new instance, or null with LastError. The first one claims the name.
    static std::unique_ptr<Instance> Create(const std::string& name, bool first) {
        std::unique_ptr<Instance> instance(new Instance);
        instance->overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (instance->overlapped_.hEvent == nullptr) return nullptr;
        const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        instance->pipe_ = CreateNamedPipeA(
            name.c_str(), openMode, PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, nullptr);
        if (instance->pipe_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            instance.reset();
            return FailWith(error == ERROR_PIPE_BUSY ? kErrorAccessDenied : PipeErrorOf(error), nullptr);
        }
        return instance;
    }

    ~Instance() {
        // The system writes the call's end into overlapped_: it must not go before.
        if (state_ == State::Pending) {
            CancelIoEx(pipe_, &overlapped_);
            WaitForSingleObject(overlapped_.hEvent, INFINITE);
        }
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
        CloseHandle(overlapped_.hEvent);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    HANDLE Event() const { return overlapped_.hEvent; }

    // Makes the connect call unless one is outstanding or a client is
    // there; the event is set once one is. False with LastError.
    bool Connect() {
        if (state_ != State::Idle) return true;
        ResetEvent(overlapped_.hEvent);
        if (!ConnectNamedPipe(pipe_, &overlapped_)) {
            const DWORD error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                state_ = State::Pending;
                return true;
            }
            // A client that came before the call is connected already.
            if (error != ERROR_PIPE_CONNECTED) return false;
        }
        state_ = State::Connected;
        SetEvent(overlapped_.hEvent);
        return true;
    }

    // Once the event is set: whether a client is connected. Otherwise the
    // call has ended without one (LastError tells why) and may be made again.
    bool HasClient() {
        DWORD unused = 0;
        if (state_ == State::Pending) {
            if (GetOverlappedResult(pipe_, &overlapped_, &unused, FALSE)) {
                state_ = State::Connected;
            } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
                state_ = State::Idle;
            }
        }
        return state_ == State::Connected;
    }

    // The connected end, from now on the caller's.
    HANDLE Release() {
        const HANDLE pipe = pipe_;
        pipe_ = INVALID_HANDLE_VALUE;
        return pipe;
    }

private:
    static constexpr DWORD kBufferSize = 64 * 1024;
    enum class State { Idle, Pending, Connected };

    Instance() = default;

    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    State state_ = State::Idle;
};

}  // namespace

// The instances waiting for clients, each with its connect call.
class PipeListener::Backend {
public:
    explicit Backend(std::string name) : name_(std::move(name)) {}

    // The first instance claims the name. False with LastError.
    bool AddInstance(bool first) {
        std::unique_ptr<Instance> instance = Instance::Create(name_, first);
        if (!instance) return false;
        waiting_.push_back(std::move(instance));
        return true;
    }

    PipeHandle Accept(uint32_t timeoutMilliseconds);

private:
    // Makes every waiting instance's connect call that is not outstanding.
    void ConnectAll();
    // Hands out the connected end in waiting_[index] and puts a new instance there.
    PipeHandle TakeConnected(size_t index);
    // A new instance in waiting_[index]; the slot goes when none can be made.
    void Replace(size_t index);

    const std::string name_;
    std::vector<std::unique_ptr<Instance>> waiting_;
};

std::unique_ptr<PipeListener> PipeListener::Listen(std::string_view name, int backlog) {
    const std::optional<std::string> path = LocalPipeName(name);
    if (!path) return FailWith(kErrorFileNotFound, nullptr);
    // FILE_FLAG_FIRST_PIPE_INSTANCE refuses a name served already, but not on
    // every system (Wine lets it pass): a served name answers a wait.
    if (WaitNamedPipeA(path->c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND) {
        return FailWith(kErrorAccessDenied, nullptr);
    }
    auto backend = std::make_unique<Backend>(*path);
    const int instances = std::clamp(backlog, 1, MAXIMUM_WAIT_OBJECTS);
    for (int i = 0; i < instances; ++i) {
        if (!backend->AddInstance(i == 0)) {
            // Closing the instances made so far must not hide the failure.
            const DWORD error = GetLastError();
            backend.reset();
            return FailWith(error, nullptr);
        }
    }
    return std::unique_ptr<PipeListener>(new PipeListener(std::move(backend)));
}

PipeListener::PipeListener(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

PipeListener::~PipeListener() = default;

PipeHandle PipeListener::Accept(uint32_t timeoutMilliseconds) { return backend_->Accept(timeoutMilliseconds); }

PipeHandle PipeListener::Backend::Accept(uint32_t timeoutMilliseconds) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        ConnectAll();
        if (waiting_.empty()) return FailWith(kErrorGeneralFailure, PipeHandle::None);
        std::vector<HANDLE> events;
        for (const auto& instance : waiting_) events.push_back(instance->Event());
        const ULONGLONG now = GetTickCount64();
        const auto left = static_cast<DWORD>(now < deadline ? deadline - now : 0);
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, left);
        if (woken == WAIT_TIMEOUT) return FailWith(kErrorTimeout, PipeHandle::None);
        if (woken >= WAIT_OBJECT_0 + events.size()) return PipeHandle::None;

        const size_t index = woken - WAIT_OBJECT_0;
        if (waiting_[index]->HasClient()) return TakeConnected(index);
        // Ended with the thread that made it, the call is made again here;
        // any other end leaves the instance broken.
        if (GetLastError() != ERROR_OPERATION_ABORTED) Replace(index);
    }
}

void PipeListener::Backend::ConnectAll() {
    for (size_t index = 0; index < waiting_.size();) {
        if (waiting_[index]->Connect()) {
            ++index;
            continue;
        }
        // A client that came and went before the call: a fresh instance takes its place.
        std::unique_ptr<Instance> fresh = Instance::Create(name_, false);
        if (fresh && fresh->Connect()) {
            waiting_[index++] = std::move(fresh);
        } else {
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

PipeHandle PipeListener::Backend::TakeConnected(size_t index) {
    const HANDLE pipe = waiting_[index]->Release();
    // The next client finds an instance waiting while this one is served.
    Replace(index);
    return AdoptPipe(pipe, PipeEndUse::ReadWrite);
}

void PipeListener::Backend::Replace(size_t index) {
    waiting_[index] = Instance::Create(name_, false);
    if (!waiting_[index]) waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace Lyra::Platform
