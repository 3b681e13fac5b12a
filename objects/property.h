// One named, typed value of an interaction object; a property handle is
// the record's address. The value lives in the record, so setting one
// allocates nothing but what the value itself needs. The built-in
// properties of the classes that keep them inside their objects take
// thirty-two bytes each there; every other property is a pooled record of
// forty-eight, recycled through its context's pool, which may carry a name
// of its own. A record does not know its context: every record belongs to
// one object, which gives it back to its own context's pool.
// An application that holds a thousand interactors holds some thirty
// thousand properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "environment/slab_blocks.h"
#include "lyra/client.hpp"
#include "objects/object_header.h"
#include "objects/property_value.h"

constexpr LY_PROPERTYFLAGS operator|(LY_PROPERTYFLAGS a, LY_PROPERTYFLAGS b) noexcept {
    return static_cast<LY_PROPERTYFLAGS>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr bool HasFlag(LY_PROPERTYFLAGS flags, LY_PROPERTYFLAGS flag) noexcept {
    return (static_cast<uint32_t>(flags) & static_cast<uint32_t>(flag)) != 0;
}

namespace Lyra {

// An enumeration kept in one byte, read and written as the enumeration:
// the flags and value types a property holds all lie below 256.
template <class E>
class SmallEnum {
public:
    constexpr SmallEnum(E value) noexcept : value_(static_cast<uint8_t>(value)) {}  // NOLINT: stands for E
    constexpr operator E() const noexcept { return static_cast<E>(value_); }        // NOLINT

private:
    uint8_t value_;
};

// Known to the registry as its kind says: a pooled record by itself, from
// its construction to its destruction; the built-in properties inside an
// object by the object, all of them in one step as it is made and as it
// ends.
struct Property : ObjectHeaderBase {
    static constexpr uint32_t ObjectTag() noexcept { return LY_PROPERTY_TAG; }

    Property() noexcept : ObjectHeaderBase(ObjectTag()) {}

    // Records lie together in slab blocks, each known to the handle checks
    // by a bit of its chunk.
    static void* operator new(size_t size) { return SlabBlocks::Allocate(size); }
    static void operator delete(void* record, size_t size) noexcept { SlabBlocks::Free(record, size); }

    // The literal table's entry when literalIndex is set, else the own name.
    const char* GetName() const noexcept;
    // Only of a pooled record: a property without a literal index is one.
    const CompactText& OwnName() const noexcept;
    CompactText& OwnName() noexcept;

    int GetIntegerValue() const;
    double GetRealValue() const;
    std::string GetStringValue() const;
    Blob GetBlobValue() const;
    std::shared_ptr<IInteractionObject> GetObjectValue() const;
    std::shared_ptr<IInteractionObject> GetObjectValueOrEmpty() const;
    bool TryGetObjectValue(std::shared_ptr<IInteractionObject>& object) const;
    // The object held, or an empty pointer for any other value; never throws.
    std::shared_ptr<IInteractionObject> GetObjectValueIfAny() const;

    // Only after the caller has tested valueType.
    int ReadIntegerUnchecked() const { return Read<int>(); }
    double ReadRealUnchecked() const { return Read<double>(); }
    const std::shared_ptr<IInteractionObject>& ReadObjectUnchecked() const {
        return Read<std::shared_ptr<IInteractionObject>>();
    }
    const CompactText& ReadStringUnchecked() const { return Read<CompactText>(); }
    const Blob& ReadBlobUnchecked() const { return Read<Blob>(); }

    void ClearValue() noexcept;
    void SetIntegerValue(int number);
    void SetRealValue(double number);
    void SetStringValue(std::string_view text);
    // An empty pointer is stored as an object value holding nothing.
    void SetObjectValue(std::shared_ptr<IInteractionObject> object);
    void SetBlobValue(const unsigned char* bytes, int size);
    void SetBlobValue(Blob bytes);
    // The source's value and type, as copying between properties does: the
    // object or bytes held are shared.
    void CopyValueFrom(const Property& source);

    // The fields after the value lie in the word its kind ends, beside it.
    [[no_unique_address]] PropertyValue value;
    // The literal table has fewer entries than a short counts.
    int16_t literalIndex = -1;
    SmallEnum<LY_PROPERTYFLAGS> flags = LY_PROPERTYFLAG_NONE;
    SmallEnum<LY_PROPERTYVALUETYPE> valueType = LY_PROPERTYVALUETYPE_EMPTY;

private:
    template <class T>
    const T& Read() const {
        return value.As<T>();
    }
    template <class T>
    const T& ReadAs(LY_PROPERTYVALUETYPE required) const;
    // The old value goes only after the new one is in place.
    void Install(LY_PROPERTYVALUETYPE type, PropertyValue&& installed) noexcept;
};

static_assert(sizeof(Property) == 32, "a property is its header and value, its small fields beside the kind");

// A record of a context's pool. Between two owners, back in the pool, it
// stays known and is refused by its alive word.
struct PooledRecord : Property {
    PooledRecord() noexcept { RegisterHeader(this); }
    ~PooledRecord() {
        alive.store(0, std::memory_order_release);
        UnregisterHeader(this);
    }
    PooledRecord(const PooledRecord&) = delete;
    PooledRecord& operator=(const PooledRecord&) = delete;

    CompactText name;
};

static_assert(sizeof(PooledRecord) == 48, "a pooled record adds its own name");

// The properties of an object in list order: first the built-in
// properties its class keeps inside it, which lie one after the other and
// need no list of their own, then the listed rest. Only for walking while
// nothing adds or removes a property of the object.
class PropertyRange {
public:
    class Iterator {
    public:
        Iterator(const PropertyRange& range, size_t index) noexcept : range_(&range), index_(index) {}
        Property* operator*() const noexcept { return (*range_)[index_]; }
        Iterator& operator++() noexcept {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return index_ == other.index_; }

    private:
        const PropertyRange* range_;
        size_t index_;
    };

    PropertyRange(Property* inside, size_t insideCount, Property* const* listed, size_t listedCount) noexcept
        : inside_(inside), insideCount_(insideCount), listed_(listed), listedCount_(listedCount) {}

    size_t size() const noexcept { return insideCount_ + listedCount_; }
    bool empty() const noexcept { return size() == 0; }
    Property* operator[](size_t index) const noexcept {
        return index < insideCount_ ? inside_ + index : listed_[index - insideCount_];
    }
    Property* front() const noexcept { return (*this)[0]; }
    // The two parts, for walks that take each in turn.
    std::span<Property> Inside() const noexcept { return {inside_, insideCount_}; }
    std::span<Property* const> Listed() const noexcept { return {listed_, listedCount_}; }
    Iterator begin() const noexcept { return {*this, 0}; }
    Iterator end() const noexcept { return {*this, size()}; }

private:
    Property* inside_;
    size_t insideCount_;
    Property* const* listed_;
    size_t listedCount_;
};

inline const CompactText& Property::OwnName() const noexcept { return static_cast<const PooledRecord*>(this)->name; }
inline CompactText& Property::OwnName() noexcept { return static_cast<PooledRecord*>(this)->name; }

// A cleared record from the context's pool, or a new one.
Property* AllocateProperty(IContext* context, LY_PROPERTYFLAGS flags);
// Ends a pooled record that no pool takes back.
inline void DeleteRecord(Property* record) noexcept { delete static_cast<PooledRecord*>(record); }
// The record taken from a pool (or a new one for NULL), alive and cleared.
Property* PrepareRecord(Property* pooled, LY_PROPERTYFLAGS flags);
// Back to the pool of the context it was made for, or deleted when the pool
// is full.
void ReleaseProperty(IContext* context, Property* property) noexcept;
// The same for the records of one object of that context, given back to
// the pool a batch at a time; the built-in properties kept inside an object
// are only emptied and refused from then on.
void ReleaseProperties(IContext* context, const PropertyRange& records) noexcept;
// An ending object's reference to its context: dropped at once, or, while
// the release of an object of that context runs on the thread, with the
// others of its batch.
void DropContextReference(std::shared_ptr<IContext>& reference) noexcept;

// The size protocol of blob out-parameters; false unless the property holds
// a blob that fits (or the call only asks for the size).
bool TryCopyBlobValue(const Property& property, unsigned char* buffer, int32_t* size);

}  // namespace Lyra
