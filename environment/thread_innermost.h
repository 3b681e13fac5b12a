// The innermost of the scopes of one kind alive on the calling thread. A
// scope of the kind stands in for the one it encloses while it lives and
// hands the thread back to it as it ends; it lives on its thread's stack, so
// the thread has nothing to tidy when it ends.
//
// The library's per-thread scopes, and what behaves differently inside each:
// - SlabBlocks::ThreadCache (environment/slab_blocks.h), around every
//   library thread's body: slab blocks it frees are kept for its next ones
//   instead of going back to the shared stacks.
// - the release batch (objects/property.cpp), around an outermost release
//   of properties: records released by nested releases go back to their
//   pool together, under one lock, and the context's count of live objects
//   changes once.
// - DisposableSourceScope (objects/property_copy.h), while an event's
//   content is built from a message no one else reads: a copy takes the
//   source's nested bags over instead of copying them.
// - CopyNestingScope (objects/object_nesting.h), per level of a copy: a copy
//   nested deeper than the bound fails instead of exhausting the stack.
// - ObjectWriter (objects/object_writer.cpp), while an object is written: a
//   nested write to the same stream continues the same chunk.
// - CallGate::Call (context/dispatch/call_gate.h), while a callback runs: a
//   wait for the callback's calls does not wait for those of its own thread.
// - the delivery scope (transport/transport_layer.cpp), while a state change
//   is delivered: a stop made inside it does not wait for the deliveries
//   queued behind it.
// - a dispatcher's worker (context/dispatch/dispatcher.h): a stop called on
//   it delivers what is pending there instead of joining itself.
// - the run of local completions (interaction/interaction_routing.cpp): a
//   completion that sends again queues its own behind it instead of nesting.
// - the logging scope (environment/environment.cpp), while a line is
//   written: a line logged by the sink itself is dropped, not deadlocked on.
// - a library thread's body (environment/thread.cpp): the thread counts as
//   the library's own, and blocking calls refuse to run on it.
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

private:
    Scope* const outer_;
    static inline thread_local Scope* innermost_ = nullptr;
};

}  // namespace Lyra
