// The program's allocation functions, on malloc, each telling
// OnAllocation(size) first; the program defines OnAllocation. Included by
// exactly one file of a test or benchmark program that watches its
// allocations.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

void OnAllocation(std::size_t size) noexcept;

namespace LyraTest::AllocationHook {

inline void* Allocate(std::size_t size) {
    OnAllocation(size);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace LyraTest::AllocationHook

// The array and sized forms follow these.
void* operator new(std::size_t size) { return LyraTest::AllocationHook::Allocate(size); }
void* operator new[](std::size_t size) { return LyraTest::AllocationHook::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
