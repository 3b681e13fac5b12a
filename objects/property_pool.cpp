#include "objects/property_pool.h"

#include <algorithm>

#include "objects/property.h"

namespace Lyra {

PropertyPool::~PropertyPool() {
    while (Property* property = TryTake()) delete property;
}

Property* PropertyPool::TryTake() noexcept {
    Property* property = nullptr;
    return Take(&property, 1) == 1 ? property : nullptr;
}

size_t PropertyPool::Take(Property** records, size_t count) noexcept {
    std::lock_guard lock(mutex_);
    size_t taken = 0;
    for (; taken < count && first_ != nullptr; ++taken) {
        records[taken] = first_;
        first_ = first_->nextPooled;
        records[taken]->nextPooled = nullptr;
    }
    if (first_ == nullptr) last_ = nullptr;
    count_.store(count_.load(std::memory_order_relaxed) - static_cast<int>(taken), std::memory_order_relaxed);
    return taken;
}

bool PropertyPool::TryGiveBack(Property* property) noexcept { return GiveBack(&property, 1) == 1; }

size_t PropertyPool::GiveBack(Property* const* records, size_t count) noexcept {
    std::lock_guard lock(mutex_);
    const int held = count_.load(std::memory_order_relaxed);
    const size_t queued = std::min(count, static_cast<size_t>(std::max(capacity_ - held, 0)));
    for (size_t i = 0; i < queued; ++i) {
        Property* property = records[i];
        property->nextPooled = nullptr;
        if (last_ == nullptr) {
            first_ = property;
        } else {
            last_->nextPooled = property;
        }
        last_ = property;
    }
    count_.store(held + static_cast<int>(queued), std::memory_order_relaxed);
    return queued;
}

}  // namespace Lyra
