// The bad values of every parameter type the exported operations take, and
// the well-formed value each type takes while another parameter is the bad
// one. The sweep calls every operation of the operation lists once per bad
// value of each of its parameters, so a family whose operations take a new
// parameter type adds a BadArguments specialisation here and nothing else.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "lyra/client.hpp"

namespace LyraTest {

// Handles and storage one call of the sweep works on. Out-parameters point
// into the storage, which is reset before each call; live objects are made
// once, ahead of the released ones, so the allocator cannot hand a released
// address to one of them.
struct SweepArena {
    // Never issued: a small integer and an address far from any mapping.
    static inline const uintptr_t kGarbage[] = {0x10, 0x7EADBEEF0000};

    lyContext* target = LY_EMPTY_HANDLE;  // the context operations act on
    LY_HANDLE object = LY_EMPTY_HANDLE;   // the live object of the current round
    lyProperty* property = nullptr;       // a live property of a live bag
    LY_HANDLE releasedObject = LY_EMPTY_HANDLE;
    lyContext* releasedContext = LY_EMPTY_HANDLE;
    lyProperty* releasedProperty = nullptr;

    // Out-parameters. Handles the library gives out through them are handed
    // back after the call.
    LY_HANDLE handleOut[8] = {};
    lyContext* contextOut = LY_EMPTY_HANDLE;
    lyProperty* propertiesOut[64] = {};
    int sizes[4] = {};
    int size = 0;
    alignas(std::max_align_t) unsigned char storage[4096] = {};

    void Reset() {
        for (LY_HANDLE& handle : handleOut) handle = LY_EMPTY_HANDLE;
        contextOut = LY_EMPTY_HANDLE;
        for (lyProperty*& property : propertiesOut) property = nullptr;
        size = 0;
        for (unsigned char& byte : storage) byte = 0;
    }
};

template <class T>
T Garbage(size_t index) {
    return reinterpret_cast<T>(SweepArena::kGarbage[index]);
}

// Primary template: out-pointers to plain data and pointers to input
// structures. NULL is the bad value; the storage is the good one.
template <class T, class = void>
struct BadArguments;

template <class T>
struct BadArguments<T*, std::enable_if_t<!std::is_function_v<T>>> {
    static T* Good(SweepArena& arena) { return reinterpret_cast<T*>(arena.storage); }
    static std::vector<T*> Bad(SweepArena&) { return {nullptr}; }
};

// The user's own pointer is passed through, never read: nothing is bad.
template <>
struct BadArguments<void*> {
    static void* Good(SweepArena&) { return nullptr; }
    static std::vector<void*> Bad(SweepArena&) { return {}; }
};

// Handles: NULL, never issued, released, and the live handles of every
// kind (those of other kinds are refused by their tag).
template <class Handle, auto Live, auto Released>
struct HandleArguments {
    static Handle Good(SweepArena& arena) { return reinterpret_cast<Handle>(arena.*Live); }
    static std::vector<Handle> Bad(SweepArena& arena) {
        return {nullptr,
                Garbage<Handle>(0),
                Garbage<Handle>(1),
                reinterpret_cast<Handle>(arena.*Released),
                reinterpret_cast<Handle>(arena.object),
                reinterpret_cast<Handle>(arena.property),
                reinterpret_cast<Handle>(arena.target)};
    }
};
template <class Handle>
using ObjectHandleArguments = HandleArguments<Handle, &SweepArena::object, &SweepArena::releasedObject>;
template <class Handle>
using ContextHandleArguments = HandleArguments<Handle, &SweepArena::target, &SweepArena::releasedContext>;
template <class Handle>
using PropertyHandleArguments = HandleArguments<Handle, &SweepArena::property, &SweepArena::releasedProperty>;

template <>
struct BadArguments<LY_HANDLE> : ObjectHandleArguments<LY_HANDLE> {};
template <>
struct BadArguments<LY_CONSTHANDLE> : ObjectHandleArguments<LY_CONSTHANDLE> {};
template <>
struct BadArguments<lyContext*> : ContextHandleArguments<lyContext*> {};
template <>
struct BadArguments<const lyContext*> : ContextHandleArguments<const lyContext*> {};
template <>
struct BadArguments<lyProperty*> : PropertyHandleArguments<lyProperty*> {};
template <>
struct BadArguments<const lyProperty*> : PropertyHandleArguments<const lyProperty*> {};

// A handle variable: empty for an out-parameter, or holding a value that was
// never issued or is released.
template <>
struct BadArguments<LY_HANDLE*> {
    static LY_HANDLE* Good(SweepArena& arena) { return arena.handleOut; }
    static std::vector<LY_HANDLE*> Bad(SweepArena& arena) {
        static LY_HANDLE garbage[2];
        static LY_HANDLE released;
        garbage[0] = Garbage<LY_HANDLE>(0);
        garbage[1] = Garbage<LY_HANDLE>(1);
        released = arena.releasedObject;
        return {nullptr, &garbage[0], &garbage[1], &released};
    }
};
template <>
struct BadArguments<lyContext**> {
    static lyContext** Good(SweepArena& arena) { return &arena.contextOut; }
    static std::vector<lyContext**> Bad(SweepArena& arena) {
        static lyContext* garbage[2];
        static lyContext* released;
        garbage[0] = Garbage<lyContext*>(0);
        garbage[1] = Garbage<lyContext*>(1);
        released = arena.releasedContext;
        return {nullptr, &garbage[0], &garbage[1], &released};
    }
};
template <>
struct BadArguments<lyProperty**> {
    static lyProperty** Good(SweepArena& arena) { return arena.propertiesOut; }
    static std::vector<lyProperty**> Bad(SweepArena&) { return {nullptr}; }
};

// Sizes and counts: the caller's size is read, so it is honest about the
// storage behind the buffer; only its value is out of range.
template <>
struct BadArguments<int*> {
    static int* Good(SweepArena& arena) { return &arena.size; }
    static std::vector<int*> Bad(SweepArena& arena) {
        arena.sizes[0] = -1;
        arena.sizes[1] = INT_MIN;
        arena.sizes[2] = INT_MAX;
        return {nullptr, &arena.sizes[0], &arena.sizes[1], &arena.sizes[2]};
    }
};

template <>
struct BadArguments<const char*> {
    static const char* Good(SweepArena&) { return "Sweep"; }
    static std::vector<const char*> Bad(SweepArena&) { return {nullptr, ""}; }
};

// An input block's good form is NULL, so that an out-of-range size never
// meets a buffer that really is that long.
template <>
struct BadArguments<const unsigned char*> {
    static const unsigned char* Good(SweepArena&) { return nullptr; }
    static std::vector<const unsigned char*> Bad(SweepArena& arena) { return {nullptr, arena.storage}; }
};

// Numbers, booleans and tickets: 1 is well-formed for all of them.
template <>
struct BadArguments<int> {
    static int Good(SweepArena&) { return 1; }
    static std::vector<int> Bad(SweepArena&) { return {0, -1, 2, INT_MIN, INT_MAX}; }
};

template <>
struct BadArguments<double> {
    static double Good(SweepArena&) { return 1.0; }
    static std::vector<double> Bad(SweepArena&) {
        return {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()};
    }
};

template <class E>
struct BadArguments<E, std::enable_if_t<std::is_enum_v<E>>> {
    static E Good(SweepArena&) { return static_cast<E>(1); }
    static std::vector<E> Bad(SweepArena&) {
        return {static_cast<E>(0), static_cast<E>(-1), static_cast<E>(INT_MIN), static_cast<E>(INT_MAX)};
    }
};

// Callbacks: one that does nothing, or NULL.
template <class R, class... A>
struct BadArguments<R (*)(A...)> {
    static R Ignore(A...) { return R(); }
    static auto Good(SweepArena&) { return &Ignore; }
    static std::vector<R (*)(A...)> Bad(SweepArena&) { return {nullptr}; }
};

template <class R, class... A>
struct BadArguments<std::function<R(A...)>> {
    static std::function<R(A...)> Good(SweepArena&) {
        return [](A...) { return R(); };
    }
    static std::vector<std::function<R(A...)>> Bad(SweepArena&) { return {std::function<R(A...)>()}; }
};

}  // namespace LyraTest
