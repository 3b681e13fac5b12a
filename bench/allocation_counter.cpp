#include "bench/allocation_counter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include <malloc.h>

// glibc's own allocator, under the names it exports for replacements.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Counting only costs a thread-local increment, so it is always on; a
// counter reads the difference.
thread_local uint64_t t_allocations = 0;

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    ++t_allocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    ++t_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* memory, size_t size) noexcept {
    ++t_allocations;
    return __libc_realloc(memory, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, size_t alignment, size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    ++t_allocations;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *memory = block;
    return 0;
}

}  // extern "C"

namespace LyraBench {

AllocationCounter::AllocationCounter() : start_(t_allocations) {}

uint64_t AllocationCounter::Count() const { return t_allocations - start_; }

}  // namespace LyraBench
