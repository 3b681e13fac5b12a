// The records of one object in list order, but for the built-in properties
// its class keeps inside it. The first entries lie in slots that the object
// keeps beside the list, four for a class that keeps none inside; only a
// longer list takes a heap block. A long list may carry a name index over its entries, whose
// place and size lie in that block in front of the entries, so that the
// short lists every object starts with take nothing for it. The index
// names entries by their place in the list, in half the bytes of a pointer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

namespace Lyra {

struct Property;

class InlinePropertyList {
public:
    // The slots must live as long as the list.
    InlinePropertyList(Property** slots, uint32_t slotCount) noexcept
        : items_(slots), slotCount_(static_cast<uint8_t>(slotCount)) {}
    ~InlinePropertyList() {
        if (OnHeap()) FreeBlock(Block());
    }
    InlinePropertyList(const InlinePropertyList&) = delete;
    InlinePropertyList& operator=(const InlinePropertyList&) = delete;

    // More slots than this an object does not keep.
    static constexpr uint32_t kLargestSlotCount = 0x7F;

    Property* const* begin() const noexcept { return items_; }
    Property* const* end() const noexcept { return items_ + size_; }
    size_t size() const noexcept { return size_; }

    // Room for that many in all.
    void Reserve(size_t capacity) {
        if (capacity <= Capacity()) return;
        if (capacity > kLargestCapacity) throw std::length_error("Too many properties for one object");
        HeapBlock* grown = AllocateBlock(capacity);
        Property** entries = EntriesOf(grown);
        std::copy(items_, items_ + size_, entries);
        if (OnHeap()) {
            HeapBlock* old = Block();
            grown->index = std::move(old->index);
            grown->indexSize = old->indexSize;
            FreeBlock(old);
        }
        items_ = entries;
        slotCount_ |= kOnHeap;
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
    // Only a list on the heap carries a name index.
    bool OnHeap() const noexcept { return (slotCount_ & kOnHeap) != 0; }

    // A slot of the name index: an entry's place in the list plus one, or 0
    // for none.
    using IndexSlot = uint32_t;

    // The name index: its slots, or NULL while there is none, and its size,
    // 0 while there is none.
    IndexSlot* IndexSlots() const noexcept { return OnHeap() ? Block()->index.get() : nullptr; }
    size_t IndexSize() const noexcept { return OnHeap() ? Block()->indexSize : 0; }
    // Only a list on the heap carries one; the list owns it from here on.
    void SetIndex(std::unique_ptr<IndexSlot[]> slots, uint32_t size) noexcept {
        HeapBlock* block = Block();
        block->index = std::move(slots);
        block->indexSize = size;
    }
    void DropIndex() noexcept {
        if (!OnHeap()) return;
        Block()->index.reset();
        Block()->indexSize = 0;
    }

private:
    // In front of a long list's entries.
    struct HeapBlock {
        std::unique_ptr<IndexSlot[]> index;
        uint32_t capacity = 0;
        uint32_t indexSize = 0;
    };
    static_assert(sizeof(HeapBlock) % alignof(Property*) == 0, "the entries follow the block's fields");

    // The slot count's top bit says the entries lie in a heap block.
    static constexpr uint8_t kOnHeap = 0x80;
    static constexpr size_t kLargestCapacity = (size_t{1} << 31) - 1;

    static HeapBlock* AllocateBlock(size_t capacity) {
        void* memory = ::operator new(sizeof(HeapBlock) + capacity * sizeof(Property*));
        auto* block = new (memory) HeapBlock();
        block->capacity = static_cast<uint32_t>(capacity);
        return block;
    }
    static void FreeBlock(HeapBlock* block) noexcept {
        block->~HeapBlock();
        ::operator delete(block);
    }
    static Property** EntriesOf(HeapBlock* block) noexcept { return reinterpret_cast<Property**>(block + 1); }

    HeapBlock* Block() const noexcept { return reinterpret_cast<HeapBlock*>(items_) - 1; }
    size_t Capacity() const noexcept { return OnHeap() ? Block()->capacity : slotCount_; }

    Property** items_;
    // Counts of four bytes: no object holds more properties than that.
    uint32_t size_ = 0;
    // The small fields last, so that the table's and the object's own small
    // fields may lie in the rest of their word.
    uint8_t slotCount_;
};

}  // namespace Lyra
