#include "objects/property_records.h"

#include <algorithm>

#include "objects/property.h"
#include "objects/property_pool.h"

namespace Lyra {

PropertyRecords::PropertyRecords(IContext* context) noexcept : context_(context), liveCount_(context) {}

PropertyRecords::PropertyRecords(IContext* context, size_t records, int32_t objects) noexcept
    : context_(context), liveCount_(context, objects), batch_(std::clamp<size_t>(records, 1, kLargestRecordBatch)) {}

PropertyRecords* PropertyRecords::OfThread(const IContext* context) noexcept {
    PropertyRecords* innermost = Innermost();
    return innermost != nullptr && innermost->context_ == context ? innermost : nullptr;
}

PropertyRecords::~PropertyRecords() {
    if (next_ != count_) context_->GetPropertyPool()->GiveBackOrDelete(taken_ + next_, count_ - next_);
}

Property* PropertyRecords::Allocate(LY_PROPERTYFLAGS flags) {
    if (next_ == count_) {
        next_ = 0;
        count_ = context_->GetPropertyPool()->Take(taken_, batch_);
        batch_ = std::min(batch_ * 2, kLargestRecordBatch);
    }
    return PrepareRecord(next_ < count_ ? taken_[next_++] : nullptr, flags);
}

}  // namespace Lyra
