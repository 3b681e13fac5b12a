// A stand-in for a host's Mono runtime module: it records every call the
// library makes into it. Built once per prefix (LYRA_STUB_PREFIX), so that
// several stubs loaded into one test keep their records apart; without
// LYRA_STUB_HAS_DETACH it lacks mono_thread_detach.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#ifdef _WIN32
#define LYRA_STUB_API extern "C" __declspec(dllexport)
#else
#define LYRA_STUB_API extern "C" __attribute__((visibility("default")))
#endif

#define LYRA_STUB_JOIN(prefix, name) prefix##name
#define LYRA_STUB_NAME(prefix, name) LYRA_STUB_JOIN(prefix, name)
#define LYRA_STUB(name) LYRA_STUB_NAME(LYRA_STUB_PREFIX, name)

namespace {

std::mutex lock;
std::string record;
// Domains are the numbers 1, 2, ... as pointers; thread handles 100 on.
uintptr_t domain = 1;
uintptr_t nextThread = 100;

void Note(const std::string& event) {
    std::lock_guard guard(lock);
    record += event + ";";
}

}  // namespace

LYRA_STUB_API void* mono_domain_get() {
    std::lock_guard guard(lock);
    return reinterpret_cast<void*>(domain);
}

LYRA_STUB_API void* mono_thread_attach(void* attachedDomain) {
    std::lock_guard guard(lock);
    const uintptr_t thread = nextThread++;
    record +=
        "attach " + std::to_string(reinterpret_cast<uintptr_t>(attachedDomain)) + " -> " + std::to_string(thread) + ";";
    return reinterpret_cast<void*>(thread);
}

#ifdef LYRA_STUB_HAS_DETACH
LYRA_STUB_API void mono_thread_detach(void* thread) {
    Note("detach " + std::to_string(reinterpret_cast<uintptr_t>(thread)));
}
#endif

// The domain mono_domain_get returns from now on; 0 for none.
LYRA_STUB_API void LYRA_STUB(SetDomain)(uintptr_t value) {
    std::lock_guard guard(lock);
    domain = value;
}

// An event of the test's own, between the runtime's.
LYRA_STUB_API void LYRA_STUB(Note)(const char* event) { Note(event); }

// The events so far, each followed by ';', and forgets them; thread handles
// start from 100 again. Copies at most size - 1 bytes and a terminator.
LYRA_STUB_API void LYRA_STUB(TakeRecord)(char* buffer, size_t size) {
    std::lock_guard guard(lock);
    const size_t length = record.size() < size ? record.size() : size - 1;
    std::memcpy(buffer, record.data(), length);
    buffer[length] = '\0';
    record.clear();
    nextThread = 100;
}
