/*
 * Givers push onto a lock-free stack; a collector takes it whole with one exchange and deletes
 * newest first.
 */
#include "environment/release_queue.h"

#include "environment/hand_off_tuning.h"

namespace Lyra {

void ReleaseQueue::Give(std::unique_ptr<Item> item) noexcept {
    if (!kTunedReleaseQueue) return;
    // With a bound of 2 and two items held, this reads 2, undoes its count, and the item dies on
    // return.
    if (bound_ != kUnbounded && held_.fetch_add(1) >= bound_) {
        held_.fetch_sub(1);
        return;
    }
    Item* const given = item.release();
    given->next_ = head_.load();
    while (!head_.compare_exchange_weak(given->next_, given)) {
    }
    if (away_.load()) Collect();
}

void ReleaseQueue::Away() noexcept {
    away_.store(true);
    Collect();
}

void ReleaseQueue::Collect() noexcept {
    size_t collected = 0;
    for (Item* item = head_.exchange(nullptr); item != nullptr; ++collected) {
        Item* const next = item->next_;
        delete item;
        item = next;
    }
    // Lowered after the deletes, so items still being destroyed count against the bound.
    if (bound_ != kUnbounded && collected != 0) held_.fetch_sub(collected);
}

}  // namespace Lyra
