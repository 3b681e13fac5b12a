// The eight bytes every handle points at: a type tag and an alive word.
#pragma once

#include <atomic>
#include <cstdint>

#include "objects/header_registry.h"

struct ObjectHeaderBase {
    explicit ObjectHeaderBase(uint32_t typeTag) noexcept : tag(typeTag), alive(1) { Lyra::RegisterHeader(this); }
    ~ObjectHeaderBase() {
        alive.store(0, std::memory_order_release);
        Lyra::UnregisterHeader(this);
    }
    ObjectHeaderBase(const ObjectHeaderBase&) = delete;
    ObjectHeaderBase& operator=(const ObjectHeaderBase&) = delete;

    uint32_t tag;
    std::atomic<uint32_t> alive;
};

static_assert(sizeof(ObjectHeaderBase) == 8, "the header is exactly a tag and an alive word");

// The header of a T: T::ObjectTag() names its tag.
template <class T>
struct ObjectHeader : ObjectHeaderBase {
    ObjectHeader() noexcept : ObjectHeaderBase(T::ObjectTag()) {}
};

inline const ObjectHeaderBase* HeaderOf(const void* handle) noexcept {
    return static_cast<const ObjectHeaderBase*>(handle);
}
