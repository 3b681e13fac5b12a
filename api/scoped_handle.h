// Holds one interaction-object handle inside an implementation built on other
// entry points, and gives it back with lyReleaseObject on every way out.
#pragma once

#include <utility>

#include "lyra/client.h"

namespace Lyra {

class ScopedHandle {
public:
    ScopedHandle() = default;
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    // Releases what it holds and serves as an empty output argument.
    LY_HANDLE* Out() {
        Reset();
        return &handle_;
    }
    LY_HANDLE Get() const noexcept { return handle_; }
    // Gives the handle, with its reference, to the caller.
    LY_HANDLE Release() noexcept { return std::exchange(handle_, LY_EMPTY_HANDLE); }

private:
    void Reset() noexcept {
        if (handle_ != LY_EMPTY_HANDLE) lyReleaseObject(&handle_);
        handle_ = LY_EMPTY_HANDLE;
    }
    LY_HANDLE handle_ = LY_EMPTY_HANDLE;
};

// A handle that an implementation has made into its caller's out-parameter:
// unless the implementation keeps it by finishing, it is given back and the
// out-parameter is left empty, so that a call that fails part-way leaves
// nothing behind.
class PendingOutHandle {
public:
    explicit PendingOutHandle(LY_HANDLE* out) noexcept : out_(out) {}
    ~PendingOutHandle() {
        if (out_ == nullptr || *out_ == LY_EMPTY_HANDLE) return;
        lyReleaseObject(out_);
        *out_ = LY_EMPTY_HANDLE;
    }
    PendingOutHandle(const PendingOutHandle&) = delete;
    PendingOutHandle& operator=(const PendingOutHandle&) = delete;

    LY_HANDLE Get() const noexcept { return *out_; }
    void Keep() noexcept { out_ = nullptr; }

private:
    LY_HANDLE* out_;
};

}  // namespace Lyra
