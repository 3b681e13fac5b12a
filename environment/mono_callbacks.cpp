#include "environment/mono_callbacks.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "environment/thread.h"
#include "environment/thread_hooks.h"
#include "platform/loaded_modules.h"

namespace Lyra {
namespace {

using DomainGet = void* (*)();
using ThreadAttach = void* (*)(void* domain);
using ThreadDetach = void (*)(void* thread);

// One runtime's functions and domain, complete before it is published.
struct MonoRuntime {
    ThreadAttach attach;
    ThreadDetach detach;
    void* domain;
};

std::mutex enableLock;
// Every runtime ever enabled stays, so a hook that read an earlier one
// while a later one was enabled still calls live functions. Never
// destroyed, as library threads may run hooks while the process exits.
std::deque<MonoRuntime>& Runtimes() {
    static auto* runtimes = new std::deque<MonoRuntime>;
    return *runtimes;
}
std::atomic<const MonoRuntime*> current{nullptr};

// Application threads are never attached by the library. Asked of the
// thread itself, not the environment: the hook runs inside log callbacks,
// under the logging lock, which the environment's lock must never follow.
void AttachMonoThread(void** cookie) {
    const MonoRuntime* runtime = current.load(std::memory_order_acquire);
    *cookie = runtime != nullptr && Thread::IsRunningOnThisThread() ? runtime->attach(runtime->domain) : nullptr;
}

void DetachMonoThread(void* cookie) {
    const MonoRuntime* runtime = current.load(std::memory_order_acquire);
    if (cookie != nullptr && runtime != nullptr) runtime->detach(cookie);
}

}  // namespace

bool EnableMonoCallbacks(const char* moduleName) {
    const Platform::ModuleHandle module = Platform::FindLoadedModule(moduleName);
    if (module == Platform::ModuleHandle::None) return false;
    const auto domainGet = reinterpret_cast<DomainGet>(Platform::FindModuleFunction(module, "mono_domain_get"));
    const auto attach = reinterpret_cast<ThreadAttach>(Platform::FindModuleFunction(module, "mono_thread_attach"));
    const auto detach = reinterpret_cast<ThreadDetach>(Platform::FindModuleFunction(module, "mono_thread_detach"));
    void* const domain = domainGet != nullptr && attach != nullptr && detach != nullptr ? domainGet() : nullptr;
    if (domain == nullptr) {
        Platform::ReleaseModule(module);
        return false;
    }
    // The module stays loaded: the hooks may call it for the rest of the process.
    std::lock_guard lock(enableLock);
    current.store(&Runtimes().emplace_back(MonoRuntime{attach, detach, domain}), std::memory_order_release);
    // The detach hook first: a call that sees the attach hook sees it too.
    ThreadDetachHook.store(&DetachMonoThread, std::memory_order_release);
    ThreadAttachHook.store(&AttachMonoThread, std::memory_order_release);
    return true;
}

}  // namespace Lyra
