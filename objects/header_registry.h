// The addresses of every header the library has made and not yet destroyed.
// A handle from outside is looked up here before anything reads through it,
// so a released, never-issued or garbage value is refused instead of being
// dereferenced.
//
// A header in a slab block (property records and interaction objects) is
// known by one bit of its chunk; any other one (contexts, headers made
// elsewhere) by a table of shards. Lookups take no lock and write nothing,
// so threads that check handles at the same time do not slow each other
// down. Adding and removing lock one of many shards, or set a bit. An address is known from the header's construction
// (for an interaction object, from its first handle) until its destruction; once the allocator hands the same address
// to a new header, an old handle of it names the new object, which no table keyed by address can tell apart.
#pragma once

#include <cstddef>

namespace Lyra {

void RegisterHeader(const void* header) noexcept;
void UnregisterHeader(const void* header) noexcept;
// The same for `count` headers `stride` bytes apart in one object, as the
// built-in properties inside it lie: in a slab block, in one step for each
// word of marks they meet.
void RegisterHeaders(const void* first, size_t count, size_t stride) noexcept;
void UnregisterHeaders(const void* first, size_t count, size_t stride) noexcept;
bool IsRegisteredHeader(const void* header) noexcept;

}  // namespace Lyra
