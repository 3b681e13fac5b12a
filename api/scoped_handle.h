// Holds one interaction-object handle inside an implementation built on other
// entry points, and gives it back with lyReleaseObject on every way out.
#pragma once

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

private:
    void Reset() noexcept {
        if (handle_ != LY_EMPTY_HANDLE) lyReleaseObject(&handle_);
        handle_ = LY_EMPTY_HANDLE;
    }
    LY_HANDLE handle_ = LY_EMPTY_HANDLE;
};

}  // namespace Lyra
