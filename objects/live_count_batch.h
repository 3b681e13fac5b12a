// A context's count of its live objects, kept by the threads that make and
// end many objects at once with one atomic operation per batch instead of
// two per object. While a batch is the innermost on its thread, the objects
// of its context that the thread makes use places counted ahead, and the
// ends the thread sees are taken off together when the batch ends. The
// count is thus never lower than the objects alive, and exact again once
// the batch has ended: a wait for the objects to go can end no sooner than
// before.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "environment/memory_policy.h"
#include "environment/thread_innermost.h"

namespace Lyra {

class IContext;

// The objects made and the objects ended, each counted on a cache line of
// its own: an application thread building a snapshot and a library thread
// ending the previous one at the same time then each write their own line,
// where one shared count moved between their cores at every object.
class LiveCount {
public:
    void Made(uint32_t count) noexcept { made_.fetch_add(count); }
    void Ended(uint32_t count) noexcept { ended_.fetch_add(count); }
    // Every end is counted after its making, and the ends are read first,
    // so the difference is never below the objects alive. Both counts wrap
    // around alike.
    int32_t Live() const noexcept {
        const uint32_t ended = ended_.load();
        return static_cast<int32_t>(made_.load() - ended);
    }

private:
    static constexpr size_t kLineBytes = 64;
    alignas(kLineBytes) std::atomic<uint32_t> made_{0};
    alignas(kLineBytes) std::atomic<uint32_t> ended_{0};
};

class LiveCountBatch : public ThreadInnermost<LiveCountBatch> {
public:
    explicit LiveCountBatch(const IContext* context) noexcept : context_(context) {}
    // The first step counts that many ahead, the later ones the usual.
    LiveCountBatch(const IContext* context, int32_t firstAhead) noexcept
        : context_(context), ahead_(std::max(firstAhead, int32_t{1})) {}
    ~LiveCountBatch() {
        if (counted_ != 0) count_->Ended(static_cast<uint32_t>(counted_));
    }

    // The count must be the context's, and the same for each call.
    void Made(LiveCount& count) noexcept {
        count_ = &count;
        if (counted_ == 0) {
            count.Made(static_cast<uint32_t>(ahead_));
            counted_ = ahead_;
            ahead_ = kLiveObjectsCountedAhead;
        }
        --counted_;
    }
    void Ended(LiveCount& count) noexcept {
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
    LiveCount* count_ = nullptr;
    int32_t ahead_ = kLiveObjectsCountedAhead;
    // Counted in the context's count and not alive.
    int32_t counted_ = 0;
};

}  // namespace Lyra
