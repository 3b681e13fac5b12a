// The records of one object in list order. The first entries lie in slots
// that the object keeps beside the list, as many as its class makes
// properties of its own (four for the others); only a longer list takes a
// heap block.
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
    // The slots must live as long as the list.
    InlinePropertyList(Property** slots, uint32_t slotCount) noexcept : items_(slots), capacity_(slotCount) {}
    ~InlinePropertyList() {
        if (OnHeap()) delete[] items_;
    }
    InlinePropertyList(const InlinePropertyList&) = delete;
    InlinePropertyList& operator=(const InlinePropertyList&) = delete;

    std::span<Property* const> View() const noexcept { return {items_, size_}; }
    Property* const* begin() const noexcept { return items_; }
    Property* const* end() const noexcept { return items_ + size_; }
    size_t size() const noexcept { return size_; }

    // Room for that many in all.
    void Reserve(size_t capacity) {
        if (capacity <= Capacity()) return;
        if (capacity > kLargestCapacity) throw std::length_error("Too many properties for one object");
        auto grown = std::make_unique<Property*[]>(capacity);
        std::copy(items_, items_ + size_, grown.get());
        if (OnHeap()) delete[] items_;
        items_ = grown.release();
        capacity_ = static_cast<uint32_t>(capacity) | kOnHeap;
    }
    void Append(Property* property) {
        if (size_ == Capacity()) Reserve(std::max<size_t>(Capacity() * 2, 4));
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
    // The capacity's top bit says the entries lie in a heap block.
    static constexpr uint32_t kOnHeap = uint32_t{1} << 31;
    static constexpr size_t kLargestCapacity = kOnHeap - 1;

    bool OnHeap() const noexcept { return (capacity_ & kOnHeap) != 0; }
    size_t Capacity() const noexcept { return capacity_ & ~kOnHeap; }

    Property** items_;
    // Counts of four bytes: no object holds more properties than that.
    uint32_t size_ = 0;
    uint32_t capacity_;
};

}  // namespace Lyra
