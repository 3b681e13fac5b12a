#include "platform/named_mutex_holder.h"

#include <windows.h>

namespace Lyra::Platform {

class NamedMutexHolder::Backend {
public:
    explicit Backend(HANDLE mutex) : mutex(mutex) {}
    ~Backend() { ::CloseHandle(mutex); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    const HANDLE mutex;
};

// A mutex that exists already is held too: it exists as long as any handle does.
std::unique_ptr<NamedMutexHolder> NamedMutexHolder::Hold(const char* name) {
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) return nullptr;
    return std::unique_ptr<NamedMutexHolder>(new NamedMutexHolder(std::make_unique<Backend>(mutex)));
}

NamedMutexHolder::NamedMutexHolder(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

NamedMutexHolder::~NamedMutexHolder() = default;

}  // namespace Lyra::Platform
