// What the library keeps of the memory it is done with, where it keeps it
// and how much: the one place of the memory policy, with every figure of
// it. Whatever is not named here goes back to the heap where it is let go.
//
// - Slab blocks, the property records and interaction objects whose
//   addresses are handles (environment/slab_blocks.h): a block let go goes
//   to the shared store of its size, never back to the heap, and the store
//   hands out the blocks given back longest ago first. A library thread
//   keeps up to kSlabBlocksKeptPerClass blocks of each small size of its
//   own, and takes and gives back half of that at a time under the size's
//   lock (SlabBlocks::ThreadCache, around its body); any other thread takes
//   the lock once a block. Oldest first, a thread building objects while
//   another ends the ones built before takes blocks the other is done
//   with: 23 % less CPU per interactor building and committing 10000 of
//   them (lyra_snapshot_bench), with no more memory kept.
// - What is let go on its maker's thread (environment/release_queue.h): a
//   received message on the deserialization worker, which made it; a spent
//   frame of up to kLargestReturnedFrame bytes on the pipe's reader, which
//   holds up to kSpentFramesHeld of them, and as many more as the receive
//   bound makes it wait for when it holds the reader back (a quarter of
//   the bound's messages), since those are spent with no admission, and
//   so no collection, between them. While the maker is away (asleep,
//   or gone), whoever lets go of one last lets it go at once; so does
//   everyone when the library is built without letting go on the maker
//   (environment/hand_off_tuning.h).
// - Property records (objects/property_pool.h): a context's pool keeps up
//   to LY_PROPERTY_POOL_CAPACITY free records, shared by its threads; a
//   record it has no room for is deleted, which gives its slab block back.
//   A reader takes records a batch at a time, from kFirstRecordBatch
//   doubling to kLargestRecordBatch, and gives back what it did not use as
//   it ends (PropertyRecords, objects/property_records.h); a call building
//   a snapshot takes the few it makes in one batch the same way; an outermost
//   release gives them back kReleasedRecordsBatch at a time (the release
//   batch, objects/property.cpp).
// - A context's count of live objects (objects/live_count_batch.h): the
//   reader's records and the release batch count kLiveObjectsCountedAhead
//   objects at a time, a building call the objects it makes, so that the
//   count changes once per batch. It is
//   kept as the objects made and the objects ended, each on a cache line
//   of its own, so that a thread making objects and one ending others do
//   not write one line: 11 % less CPU per interactor building and
//   committing 10000 (lyra_snapshot_bench).
// - The buffer a context writes its messages into (KeptStreamBuffer,
//   objects/binary_stream.h): the last one sent stays for the next message,
//   up to kLargestKeptStream bytes of capacity, one a context. A snapshot
//   of 10000 interactors writes 5.6 MB; with a buffer new at every commit,
//   building and committing it took 7 % more CPU (lyra_snapshot_bench).
//
// The per-thread scopes among these are listed with the others in
// environment/thread_innermost.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Lyra {

// Enough for the objects of a few messages in each size.
inline constexpr uint32_t kSlabBlocksKeptPerClass = 16;

// Larger frames go where they are spent, so that the frames held for the
// reader stay small.
inline constexpr size_t kSpentFramesHeld = 64;
inline constexpr size_t kLargestReturnedFrame = 4096;

inline constexpr int LY_PROPERTY_POOL_CAPACITY = 20000;

// A small message takes few records it does not use, a large one few
// takes from the pool.
inline constexpr size_t kFirstRecordBatch = 4;
inline constexpr size_t kLargestRecordBatch = 64;
inline constexpr size_t kReleasedRecordsBatch = 128;

// A commit of some 25000 interactors.
inline constexpr size_t kLargestKeptStream = size_t{16} << 20;

// About the objects of one received event.
inline constexpr int32_t kLiveObjectsCountedAhead = 8;

}  // namespace Lyra
