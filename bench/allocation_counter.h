// Counts the heap blocks that one thread asks for while a counter is alive.
// The count is taken at malloc and its kin, below operator new, so that
// blocks a library takes from malloc directly (msgpack-cxx's zones) count
// as well as those of new. The
// program that links allocation_counter.cpp has its malloc replaced by one
// that counts (glibc only, as the other benchmarks on the library's road).
#pragma once

#include <cstdint>

namespace LyraBench {

class AllocationCounter {
public:
    AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Blocks this thread has asked for since the counter was made.
    uint64_t Count() const;

private:
    uint64_t start_;
};

}  // namespace LyraBench
