// The value a property holds, kept in the property itself. Numbers and text
// are copied with it; objects and blobs are shared, so copying a value keeps
// referring to the same object or bytes. Every kind fits sixteen bytes, and
// the byte that says which kind is held comes after them: a property lays
// its own small fields in the rest of that word, where a variant would keep
// seven bytes of padding, so that a property takes thirty-two bytes instead
// of forty-eight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "objects/compact_text.h"

namespace Lyra {

class IInteractionObject;

using Blob = std::shared_ptr<std::vector<unsigned char>>;
using ObjectValue = std::shared_ptr<IInteractionObject>;

class PropertyValue {
public:
    // The kinds in the order of index(); 0 is the empty value.
    static constexpr size_t kEmpty = 0;

    PropertyValue() noexcept = default;
    explicit PropertyValue(int number) noexcept { Emplace<int>(number); }
    explicit PropertyValue(double number) noexcept { Emplace<double>(number); }
    explicit PropertyValue(std::string_view text) { Emplace<CompactText>(text); }
    explicit PropertyValue(ObjectValue object) noexcept { Emplace<ObjectValue>(std::move(object)); }
    explicit PropertyValue(Blob bytes) noexcept { Emplace<Blob>(std::move(bytes)); }
    PropertyValue(const PropertyValue& other) { CopyFrom(other); }
    PropertyValue(PropertyValue&& other) noexcept { MoveFrom(std::move(other)); }
    ~PropertyValue() { Destroy(); }

    // Only the sixteen bytes and the kind are written: the bytes after the
    // kind belong to the property that holds the value.
    PropertyValue& operator=(const PropertyValue& other) {
        if (this != &other) *this = PropertyValue(other);
        return *this;
    }
    PropertyValue& operator=(PropertyValue&& other) noexcept {
        if (this != &other) {
            Destroy();
            MoveFrom(std::move(other));
        }
        return *this;
    }
    void swap(PropertyValue& other) noexcept {
        PropertyValue held(std::move(*this));
        *this = std::move(other);
        other = std::move(held);
    }

    size_t index() const noexcept { return index_; }

    // The value as a T, which must be the kind held.
    template <class T>
    const T& As() const noexcept {
        return *std::launder(reinterpret_cast<const T*>(bytes_));
    }

private:
    template <class T>
    static constexpr uint8_t kIndexOf = std::is_same_v<T, int>           ? 1
                                        : std::is_same_v<T, double>      ? 2
                                        : std::is_same_v<T, CompactText> ? 3
                                        : std::is_same_v<T, ObjectValue> ? 4
                                        : std::is_same_v<T, Blob>        ? 5
                                                                         : 0;

    template <class T, class... Args>
    void Emplace(Args&&... args) {
        static_assert(kIndexOf<T> != 0 && sizeof(T) <= kBytes && alignof(T) <= kAlignment);
        new (bytes_) T(std::forward<Args>(args)...);
        index_ = kIndexOf<T>;
    }
    template <class T>
    T& Held() noexcept {
        return *std::launder(reinterpret_cast<T*>(bytes_));
    }

    // Calls f with a null pointer of the kind held, for every kind but empty.
    template <class F>
    static void ForKind(size_t index, F&& f) {
        switch (index) {
            case kIndexOf<int>:
                return f(static_cast<int*>(nullptr));
            case kIndexOf<double>:
                return f(static_cast<double*>(nullptr));
            case kIndexOf<CompactText>:
                return f(static_cast<CompactText*>(nullptr));
            case kIndexOf<ObjectValue>:
                return f(static_cast<ObjectValue*>(nullptr));
            case kIndexOf<Blob>:
                return f(static_cast<Blob*>(nullptr));
            default:
                return;
        }
    }

    void CopyFrom(const PropertyValue& other) {
        ForKind(other.index_, [&]<class T>(T*) { Emplace<T>(other.As<T>()); });
    }
    void MoveFrom(PropertyValue&& other) noexcept {
        ForKind(other.index_, [&]<class T>(T*) { Emplace<T>(std::move(other.Held<T>())); });
        other.Destroy();
    }
    void Destroy() noexcept {
        ForKind(index_, [&]<class T>(T*) { Held<T>().~T(); });
        index_ = kEmpty;
    }

    static constexpr size_t kBytes = 16;
    static constexpr size_t kAlignment = 8;

    alignas(kAlignment) unsigned char bytes_[kBytes];
    uint8_t index_ = kEmpty;
};

}  // namespace Lyra
