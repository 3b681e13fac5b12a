// The serving side of a named mutex, for the engine simulator and the tests;
// the library only looks for the mutex (named_objects.h).
#pragma once

#include <memory>

namespace Lyra::Platform {

class NamedMutexHolder {
public:
    // Makes the mutex exist until the holder goes; null when the name is no
    // name the backend serves or (POSIX) another process holds it already.
    static std::unique_ptr<NamedMutexHolder> Hold(const char* name);
    ~NamedMutexHolder();
    NamedMutexHolder(const NamedMutexHolder&) = delete;
    NamedMutexHolder& operator=(const NamedMutexHolder&) = delete;

private:
    // The locked file or the mutex handle.
    class Backend;

    explicit NamedMutexHolder(std::unique_ptr<Backend> backend);

    const std::unique_ptr<Backend> backend_;
};

}  // namespace Lyra::Platform
