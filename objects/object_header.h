// The eight bytes every handle points at: a type tag and an alive word.
#pragma once

#include <atomic>
#include <cstdint>

#include "objects/header_registry.h"

struct ObjectHeaderBase {
    // Known to the registry from here on.
    explicit ObjectHeaderBase(uint32_t typeTag) noexcept : tag(typeTag), alive(1) { Lyra::RegisterHeader(this); }
    // Not yet known to the registry: the owner registers the header once,
    // when it hands out its first handle.
    struct Unlisted {};
    ObjectHeaderBase(uint32_t typeTag, Unlisted) noexcept : tag(typeTag), alive(1) {}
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

// The same, registered only when its owner hands out a handle. Most
// interaction objects never leave the library (the messages read from the
// engine and most of what they hold), and those never take the registry's
// locks.
template <class T>
struct UnlistedObjectHeader : ObjectHeaderBase {
    UnlistedObjectHeader() noexcept : ObjectHeaderBase(T::ObjectTag(), Unlisted{}) {}
};

inline const ObjectHeaderBase* HeaderOf(const void* handle) noexcept {
    return static_cast<const ObjectHeaderBase*>(handle);
}
