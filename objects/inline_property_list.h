// The records of one object in list order. Most objects hold a few
// properties; those stay in the list itself, and only a longer list takes
// a heap block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace Lyra {

struct Property;

class InlinePropertyList {
public:
    InlinePropertyList() noexcept = default;
    ~InlinePropertyList() {
        if (items_ != inline_) delete[] items_;
    }
    InlinePropertyList(const InlinePropertyList&) = delete;
    InlinePropertyList& operator=(const InlinePropertyList&) = delete;

    std::span<Property* const> View() const noexcept { return {items_, size_}; }
    Property* const* begin() const noexcept { return items_; }
    Property* const* end() const noexcept { return items_ + size_; }
    size_t size() const noexcept { return size_; }

    // Room for that many in all.
    void Reserve(size_t capacity) {
        if (capacity <= capacity_) return;
        if (capacity > UINT32_MAX) throw std::length_error("Too many properties for one object");
        auto grown = std::make_unique<Property*[]>(capacity);
        std::copy(items_, items_ + size_, grown.get());
        if (items_ != inline_) delete[] items_;
        items_ = grown.release();
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void Append(Property* property) {
        if (size_ == capacity_) Reserve(capacity_ * 2);
        items_[size_++] = property;
    }
    // The entry, which must be listed, leaves; the ones after it move up.
    void Erase(const Property* property) noexcept {
        Property** found = std::find(items_, items_ + size_, property);
        std::copy(found + 1, items_ + size_, found);
        --size_;
    }
    // Keeps the memory for the next entries.
    void Clear() noexcept { size_ = 0; }

private:
    static constexpr size_t kInlineCapacity = 4;

    Property** items_ = inline_;
    // Counts of four bytes: no object holds more properties than that.
    uint32_t size_ = 0;
    uint32_t capacity_ = kInlineCapacity;
    Property* inline_[kInlineCapacity];
};

}  // namespace Lyra
