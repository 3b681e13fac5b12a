#include "objects/property_pool.h"

#include "objects/property.h"

namespace Lyra {

PropertyPool::~PropertyPool() {
    while (Property* property = TryTake()) delete property;
}

Property* PropertyPool::TryTake() noexcept {
    Property* property = nullptr;
    if (!queue_.try_dequeue(property)) return nullptr;
    count_.fetch_sub(1, std::memory_order_relaxed);
    return property;
}

bool PropertyPool::TryGiveBack(Property* property) noexcept {
    if (count_.load() >= capacity_) return false;
    queue_.enqueue(property);
    count_.fetch_add(1);
    return true;
}

}  // namespace Lyra
