#include "context/dispatch/release_queue.h"

namespace Lyra {

void ReleaseQueue::Give(std::unique_ptr<Item> item) noexcept {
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
    for (Item* item = head_.exchange(nullptr); item != nullptr;) {
        Item* const next = item->next_;
        delete item;
        item = next;
    }
}

}  // namespace Lyra
