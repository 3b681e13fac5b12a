// The eight bytes every handle points at: a type tag and an alive word.
#pragma once

#include <atomic>
#include <cstdint>

#include "objects/header_registry.h"

struct ObjectHeaderBase {
    // Not yet known to the registry: a listed header registers at once, an
    // unlisted one's owner when it hands out its first handle, a property
    // as its kind says (objects/property.h).
    explicit ObjectHeaderBase(uint32_t typeTag) noexcept : tag(typeTag), alive(1) {}
    // Each kind refuses its handles where it ends, before anything of it
    // goes: a listed header before it leaves the registry, an unlisted one's
    // owner first thing in its own end.
    ~ObjectHeaderBase() = default;
    ObjectHeaderBase(const ObjectHeaderBase&) = delete;
    ObjectHeaderBase& operator=(const ObjectHeaderBase&) = delete;

    uint32_t tag;
    std::atomic<uint32_t> alive;
};

static_assert(sizeof(ObjectHeaderBase) == 8, "the header is exactly a tag and an alive word");

// Known to the registry from its construction to its destruction.
struct ListedHeader : ObjectHeaderBase {
    explicit ListedHeader(uint32_t typeTag) noexcept : ObjectHeaderBase(typeTag) { Lyra::RegisterHeader(this); }
    ~ListedHeader() {
        alive.store(0, std::memory_order_release);
        Lyra::UnregisterHeader(this);
    }
};

// The header of a T: T::ObjectTag() names its tag.
template <class T>
struct ObjectHeader : ListedHeader {
    ObjectHeader() noexcept : ListedHeader(T::ObjectTag()) {}
};

// The same, registered only when its owner hands out a handle. Most
// interaction objects never leave the library (the messages read from the
// engine and most of what they hold), and those never take the registry's
// locks, nor look themselves up there when they end: the owner knows whether
// it handed out a handle, and takes the header out only then.
template <class T>
struct UnlistedObjectHeader : ObjectHeaderBase {
    UnlistedObjectHeader() noexcept : ObjectHeaderBase(T::ObjectTag()) {}
};

inline const ObjectHeaderBase* HeaderOf(const void* handle) noexcept {
    return static_cast<const ObjectHeaderBase*>(handle);
}
