#include "platform/named_mutex_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/machine_registry.h"

namespace Lyra::Platform {

// The lock file stays behind when the holder goes: without the lock it
// says nothing, and removing it could race a holder that just opened it.
class NamedMutexHolder::Backend {
public:
    explicit Backend(int file) : file(file) {}
    ~Backend() { ::close(file); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    const int file;
};

std::unique_ptr<NamedMutexHolder> NamedMutexHolder::Hold(const char* name) {
    const PipeDirectory directory = CurrentPipeDirectory();
    if (directory.mustBePrivate) ::mkdir(directory.path.c_str(), 0700);
    const std::optional<std::string> path = LockFileOfMutex(name, directory);
    if (!path) return nullptr;
    const int file = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return nullptr;
    auto backend = std::make_unique<Backend>(file);
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) return nullptr;
    return std::unique_ptr<NamedMutexHolder>(new NamedMutexHolder(std::move(backend)));
}

NamedMutexHolder::NamedMutexHolder(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

NamedMutexHolder::~NamedMutexHolder() = default;

}  // namespace Lyra::Platform
