// The innermost of the scopes of one kind alive on the calling thread. A
// scope of the kind stands in for the one it encloses while it lives and
// hands the thread back to it as it ends; it lives on its thread's stack, so
// the thread has nothing to tidy when it ends.
//
// Every per-thread scope of the library is one of these, and what behaves
// differently inside each is this:
// - SlabBlocks::ThreadCache (environment/slab_blocks.h), around every
//   library thread's body: slab blocks it frees are kept for its next
//   blocks, and it takes and gives back a batch at a time under the size's
//   lock instead of one block at a time.
// - the body scope (environment/thread.cpp), around a library thread's
//   body: the thread counts as the library's own, and blocking calls
//   refuse to run on it.
// - InsideLoggingScope (environment/environment.cpp), while a line is
//   written or the logging model changes: a line logged by the sink itself
//   is dropped, not deadlocked on.
// - PropertyRecords (objects/property_records.h), while a reader makes the
//   objects of a message, or a call building a snapshot makes an
//   interactor or a behavior: the records for its context come from a
//   batch taken from the pool, not one lock per record, and its objects are
//   counted live in a batch.
// - LiveCountBatch (objects/live_count_batch.h), inside the records of a
//   reader and the release batch: the context's count of live objects
//   changes once per batch instead of twice per object.
// - the release batch (objects/property.cpp), around an outermost release
//   of properties: records released by nested releases go back to their
//   pool together, a batch at a time.
// - DisposableSourceScope (objects/property_copy.h), while an event's
//   content is built from a message no one else reads: a copy takes the
//   source's nested bags over instead of copying them.
// - CopyNestingScope (objects/object_nesting.h), per level of a copy: a copy
//   nested deeper than the bound fails instead of exhausting the stack.
// - ObjectWriter (objects/object_writer.cpp), while an object is written: a
//   nested write to the same stream continues the same chunk.
// - CallGate::Call (context/dispatch/call_gate.h), while a callback runs: a
//   wait for the callback's calls does not wait for those of its own thread.
// - a dispatcher's WorkerScope (context/dispatch/dispatcher.h), around its
//   worker's run: a stop called on it delivers what is pending there
//   instead of joining itself.
// - the delivery scope (transport/transport_layer.cpp), while a state change
//   is delivered: a stop made inside it does not wait for the deliveries
//   queued behind it.
// - the run of local completions (interaction/interaction_routing.cpp): a
//   completion that sends again queues its own behind it instead of nesting.
// - WaitedRequestScope (interaction/interaction_layer.h), while a blocking
//   call sends its request: that request completes where its response is
//   received instead of as a job of the scheduler.
#pragma once

namespace Lyra {

template <class Scope>
class ThreadInnermost {
public:
    ThreadInnermost(const ThreadInnermost&) = delete;
    ThreadInnermost& operator=(const ThreadInnermost&) = delete;

    // NULL when no scope of the kind is alive on the thread.
    static Scope* Innermost() noexcept { return innermost_; }

protected:
    ThreadInnermost() noexcept : outer_(innermost_) { innermost_ = static_cast<Scope*>(this); }
    ~ThreadInnermost() { innermost_ = outer_; }

    // The scope this one encloses; NULL for the outermost.
    Scope* Outer() const noexcept { return outer_; }

private:
    Scope* const outer_;
    static inline thread_local Scope* innermost_ = nullptr;
};

}  // namespace Lyra
