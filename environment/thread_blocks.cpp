/*
 * Freed blocks form one linked list per size class, the link stored in the block itself. Free
 * pushes onto the innermost scope's list and Allocate pops from it, last in, first out; a list
 * belongs to one thread, so neither takes a lock.
 */
#include "environment/thread_blocks.h"

#include "environment/hand_off_tuning.h"

namespace Lyra {

ThreadBlocks::~ThreadBlocks() {
    for (FreeBlock* first : kept_) {
        while (first != nullptr) {
            // Read before the delete, as the link lies in the block.
            FreeBlock* const next = first->next;
            ::operator delete(first);
            first = next;
        }
    }
}

void* ThreadBlocks::Allocate(size_t size, size_t alignment) {
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new (size, std::align_val_t{alignment});
    if (!kTunedThreadBlocks || !Keeps(size)) return ::operator new(size);
    // Sizes 17 to 32 share class 1, made with 32 bytes.
    const size_t sizeClass = ClassOf(size);
    ThreadBlocks* const blocks = Innermost();
    if (blocks != nullptr && blocks->kept_[sizeClass] != nullptr) {
        FreeBlock* const kept = blocks->kept_[sizeClass];
        blocks->kept_[sizeClass] = kept->next;
        --blocks->counts_[sizeClass];
        return kept;
    }
    // The class's full size, wherever it is made: any thread that keeps it
    // later may hand it out for any size of its class.
    return ::operator new((sizeClass + 1) * kGrain);
}

void ThreadBlocks::Free(void* block, size_t size, size_t alignment) noexcept {
    // The same test as in Allocate, so an aligned new meets its aligned delete.
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator delete (block, std::align_val_t{alignment});
    ThreadBlocks* const blocks = Innermost();
    if (!kTunedThreadBlocks || blocks == nullptr || !Keeps(size)) return ::operator delete(block);
    const size_t sizeClass = ClassOf(size);
    // With 32 kept, the next block of the class goes to the heap.
    if (blocks->counts_[sizeClass] == kKeptPerClass) return ::operator delete(block);
    auto* const kept = static_cast<FreeBlock*>(block);
    kept->next = blocks->kept_[sizeClass];
    blocks->kept_[sizeClass] = kept;
    ++blocks->counts_[sizeClass];
}

}  // namespace Lyra
