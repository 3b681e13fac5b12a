/*
 * Links the batches alive on a thread through outer_, so they must end in the reverse order of
 * their making, on that thread.
 */
#include "objects/live_count_batch.h"

namespace Lyra {
namespace {

thread_local LiveCountBatch* t_innermost = nullptr;

}  // namespace

LiveCountBatch::LiveCountBatch(const IContext* context) noexcept : context_(context), outer_(t_innermost) {
    t_innermost = this;
}

LiveCountBatch::~LiveCountBatch() {
    t_innermost = outer_;
    // A batch never used has no count_ to touch.
    if (counted_ != 0) count_->fetch_sub(counted_);
}

LiveCountBatch* LiveCountBatch::OfThread(const IContext* context) noexcept {
    LiveCountBatch* innermost = t_innermost;
    return innermost != nullptr && innermost->context_ == context ? innermost : nullptr;
}

}  // namespace Lyra
