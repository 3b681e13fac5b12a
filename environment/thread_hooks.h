// Hooks around every call into application code on a library thread, so a
// host runtime can attach the thread first. Unset until the host asks.
#pragma once

#include <atomic>

namespace Lyra {

using ThreadAttachHookFn = void (*)(void** cookie);
using ThreadDetachHookFn = void (*)(void* cookie);

extern std::atomic<ThreadAttachHookFn> ThreadAttachHook;
extern std::atomic<ThreadDetachHookFn> ThreadDetachHook;

// Brackets one call into application code: attach on entry, detach on every
// way out, with a cookie that starts as NULL.
class ThreadHookScope {
public:
    ThreadHookScope() noexcept {
        if (auto attach = ThreadAttachHook.load(std::memory_order_acquire)) attach(&cookie_);
    }
    ~ThreadHookScope() {
        if (auto detach = ThreadDetachHook.load(std::memory_order_acquire)) detach(cookie_);
    }
    ThreadHookScope(const ThreadHookScope&) = delete;
    ThreadHookScope& operator=(const ThreadHookScope&) = delete;

private:
    void* cookie_ = nullptr;
};

}  // namespace Lyra
