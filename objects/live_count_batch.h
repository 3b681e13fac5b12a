// A context's count of its live objects, kept by the threads that make and
// end many objects at once with one atomic operation per batch instead of
// two per object. While a batch is the innermost on its thread, the objects
// of its context that the thread makes use places counted ahead, and the
// ends the thread sees are taken off together when the batch ends. The
// count is thus never lower than the objects alive, and exact again once
// the batch has ended: a wait for the objects to go can end no sooner than
// before.
#pragma once

#include <atomic>
#include <cstdint>

#include "environment/memory_policy.h"
#include "environment/thread_innermost.h"

namespace Lyra {

class IContext;

class LiveCountBatch : public ThreadInnermost<LiveCountBatch> {
public:
    explicit LiveCountBatch(const IContext* context) noexcept : context_(context) {}
    ~LiveCountBatch() {
        if (counted_ != 0) count_->fetch_sub(counted_);
    }

    // The count must be the context's, and the same for each call.
    void Made(std::atomic<int32_t>& count) noexcept {
        count_ = &count;
        if (counted_ == 0) {
            count.fetch_add(kLiveObjectsCountedAhead);
            counted_ = kLiveObjectsCountedAhead;
        }
        --counted_;
    }
    void Ended(std::atomic<int32_t>& count) noexcept {
        count_ = &count;
        ++counted_;
    }

    // The innermost batch alive on the calling thread, if it is for that
    // context; NULL otherwise.
    static LiveCountBatch* OfThread(const IContext* context) noexcept {
        LiveCountBatch* innermost = Innermost();
        return innermost != nullptr && innermost->context_ == context ? innermost : nullptr;
    }

private:
    const IContext* const context_;
    std::atomic<int32_t>* count_ = nullptr;
    // Counted in the context's count and not alive.
    int32_t counted_ = 0;
};

}  // namespace Lyra
