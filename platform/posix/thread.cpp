#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace Lyra::Platform {
namespace {

// Linux keeps thread names of at most 15 bytes plus the terminator.
constexpr size_t kMaxThreadNameLength = 15;

struct StartRecord {
    ThreadProcedure procedure;
    void* argument;
    std::promise<uint32_t> id;
};

void* Trampoline(void* raw) {
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
    // Copied out so that the record can be freed before the procedure runs, which may take as long
    // as the thread lives or never return.
    const ThreadProcedure procedure = record->procedure;
    void* const argument = record->argument;
    record->id.set_value(CurrentThreadId());
    record.reset();
    procedure(argument);
    return nullptr;
}

// Best effort: a thread that has ended has no comm file, and the name is then dropped silently.
void WriteThreadComm(uint32_t threadId, const std::string& name) {
    const std::string path = "/proc/self/task/" + std::to_string(threadId) + "/comm";
    const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0) return;
    [[maybe_unused]] ssize_t written = ::write(file, name.data(), name.size());
    ::close(file);
}

}  // namespace

StartedThread StartThread(ThreadProcedure procedure, void* argument) {
    auto record = std::make_unique<StartRecord>(StartRecord{procedure, argument, {}});
    std::future<uint32_t> id = record->id.get_future();

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return {};
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &Trampoline, record.get());
    pthread_attr_destroy(&attributes);
    if (started != 0) return {};

    // The new thread owns the record now; the caller needs its id at once.
    record.release();
    return {id.get(), ThreadHandle::None};
}

bool ThreadHasEnded(ThreadHandle, bool) { return true; }

void CloseThreadHandle(ThreadHandle) {}

bool HoldsLoaderLock() { return false; }

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::gettid()); }

void SetThreadName(uint32_t threadId, const char* name) {
    if (name == nullptr) return;
    // pthread_setname_np refuses longer names instead of cutting them: "RenderWorkerThread"
    // becomes "RenderWorkerThr".
    const std::string cut(name, strnlen(name, kMaxThreadNameLength));
    if (threadId == CurrentThreadId()) {
        pthread_setname_np(pthread_self(), cut.c_str());
    } else {
        WriteThreadComm(threadId, cut);
    }
}

}  // namespace Lyra::Platform
