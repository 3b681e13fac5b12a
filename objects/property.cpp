#include "objects/property.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "api/common/exceptions.h"
#include "api/common/size_protocol.h"
#include "environment/memory_policy.h"
#include "environment/thread_innermost.h"
#include "objects/literal_names.h"
#include "objects/live_count_batch.h"
#include "objects/property_pool.h"
#include "objects/property_records.h"

namespace Lyra {

const char* Property::GetName() const noexcept {
    return literalIndex != LY_NO_LITERAL_INDEX ? LiteralNameTable[literalIndex] : OwnName().c_str();
}

template <class T>
const T& Property::ReadAs(LY_PROPERTYVALUETYPE required) const {
    // The container hands out an untyped pointer, so this test is what keeps the cast in Read
    // valid. There is no conversion: reading an integer value as a real throws.
    if (valueType != required) throw APIException("Invalid property type", LY_RESULT_INVALIDPROPERTYTYPE);
    return Read<T>();
}

int Property::GetIntegerValue() const { return ReadAs<int>(LY_PROPERTYVALUETYPE_INTEGER); }
double Property::GetRealValue() const { return ReadAs<double>(LY_PROPERTYVALUETYPE_REAL); }
std::string Property::GetStringValue() const { return ReadAs<CompactText>(LY_PROPERTYVALUETYPE_STRING); }
Blob Property::GetBlobValue() const { return ReadAs<Blob>(LY_PROPERTYVALUETYPE_BLOB); }

std::shared_ptr<IInteractionObject> Property::GetObjectValue() const {
    return ReadAs<std::shared_ptr<IInteractionObject>>(LY_PROPERTYVALUETYPE_OBJECT);
}

std::shared_ptr<IInteractionObject> Property::GetObjectValueOrEmpty() const {
    if (valueType == LY_PROPERTYVALUETYPE_EMPTY) return nullptr;
    return GetObjectValue();
}

bool Property::TryGetObjectValue(std::shared_ptr<IInteractionObject>& object) const {
    if (valueType != LY_PROPERTYVALUETYPE_OBJECT) return false;
    // True may still come with an empty pointer, when the object value holds nothing; on false the
    // argument is left as it was.
    object = ReadObjectUnchecked();
    return true;
}

std::shared_ptr<IInteractionObject> Property::GetObjectValueIfAny() const {
    if (valueType != LY_PROPERTYVALUETYPE_OBJECT) return nullptr;
    return ReadObjectUnchecked();
}

// The old value ends after the new one is in place, where the caller drops
// what it was given: its end may run code that reads the property. An
// empty property, as every fresh record is, has nothing to end, so the new
// value moves in without the swap's three moves.
void Property::Install(LY_PROPERTYVALUETYPE type, PropertyValue&& installed) noexcept {
    if (value.index() == 0) {
        value = std::move(installed);
    } else {
        value.swap(installed);
    }
    valueType = type;
}

void Property::ClearValue() noexcept {
    if (value.index() == 0) {
        valueType = LY_PROPERTYVALUETYPE_EMPTY;
        return;
    }
    Install(LY_PROPERTYVALUETYPE_EMPTY, PropertyValue());
}

void Property::CopyValueFrom(const Property& source) { Install(source.valueType, PropertyValue(source.value)); }

void Property::SetIntegerValue(int number) { Install(LY_PROPERTYVALUETYPE_INTEGER, PropertyValue(number)); }

void Property::SetRealValue(double number) { Install(LY_PROPERTYVALUETYPE_REAL, PropertyValue(number)); }

void Property::SetStringValue(std::string_view text) { Install(LY_PROPERTYVALUETYPE_STRING, PropertyValue(text)); }

void Property::SetObjectValue(std::shared_ptr<IInteractionObject> object) {
    Install(LY_PROPERTYVALUETYPE_OBJECT, PropertyValue(std::move(object)));
}

void Property::SetBlobValue(const unsigned char* bytes, int size) {
    SetBlobValue(std::make_shared<std::vector<unsigned char>>(bytes, bytes + (size > 0 ? size : 0)));
}

void Property::SetBlobValue(Blob bytes) { Install(LY_PROPERTYVALUETYPE_BLOB, PropertyValue(std::move(bytes))); }

Property* AllocateProperty(IContext* context, LY_PROPERTYFLAGS flags) {
    if (PropertyRecords* records = PropertyRecords::OfThread(context)) return records->Allocate(flags);
    return PrepareRecord(context->GetPropertyPool()->TryTake(), flags);
}

Property* PrepareRecord(Property* property, LY_PROPERTYFLAGS flags) {
    if (property == nullptr) {
        property = new PooledRecord();
    } else {
        property->alive.store(1, std::memory_order_release);
    }
    property->flags = flags;
    property->ClearValue();
    return property;
}

// A pooled record stays a header in memory but is no longer alive, so a
// handle kept from its last owner is refused until the record is reused.
void ReleaseProperty(IContext* context, Property* property) noexcept {
    ReleaseProperties(context, PropertyRange(nullptr, 0, &property, 1));
}

namespace {

// Ending an object ends the objects its values hold, and each would give
// its records back under the pool's lock. While the outermost release runs
// on a thread, the records of its context gather in its batch and go back
// together, a batch at a time. Only that context's: the outermost object
// keeps its context, and so the pool, alive until then, which no other
// context is sure to be. The objects of that context that end meanwhile
// leave its live count together.
//
// So do the references the ending objects of that context hold to it: each
// object made counts one more on the context, and one less as it ends, in
// one word. A thread building a snapshot while another ends the one before
// would take that word from the other's core at every object; gathered,
// the ending thread takes it once a batch. Since the outermost object keeps
// the context, none of them is the last.
struct ReleaseBatch : ThreadInnermost<ReleaseBatch> {
    explicit ReleaseBatch(IContext* batchOwner) noexcept : owner(batchOwner), liveCount(batchOwner) {}
    ~ReleaseBatch() { DropReferences(); }
    void Add(Property* property) noexcept {
        if (count == kReleasedRecordsBatch) Flush();
        records[count++] = property;
    }
    void Flush() noexcept {
        if (count != 0) owner->GetPropertyPool()->GiveBackOrDelete(records, count);
        count = 0;
    }
    void Keep(std::shared_ptr<IContext>&& reference) noexcept {
        if (referenceCount == kReleasedRecordsBatch) DropReferences();
        new (references[referenceCount++].bytes) std::shared_ptr<IContext>(std::move(reference));
    }
    void DropReferences() noexcept {
        for (size_t i = 0; i < referenceCount; ++i) references[i].Get().~shared_ptr();
        referenceCount = 0;
    }

    // Made only as kept, so that a batch clears none of them.
    struct KeptReference {
        std::shared_ptr<IContext>& Get() noexcept {
            return *std::launder(reinterpret_cast<std::shared_ptr<IContext>*>(bytes));
        }
        alignas(std::shared_ptr<IContext>) unsigned char bytes[sizeof(std::shared_ptr<IContext>)];
    };

    IContext* const owner;
    LiveCountBatch liveCount;
    size_t count = 0;
    size_t referenceCount = 0;
    Property* records[kReleasedRecordsBatch];
    KeptReference references[kReleasedRecordsBatch];
};

// The built-in properties inside an object are only emptied: the listed
// rest are the pooled records.
void ReleaseInto(ReleaseBatch& batch, IContext* context, const PropertyRange& records) noexcept {
    for (Property* record : records) {
        record->ClearValue();
        record->alive.store(0, std::memory_order_release);
    }
    const std::span<Property* const> pooled = records.Listed();
    if (context != batch.owner) {
        context->GetPropertyPool()->GiveBackOrDelete(pooled.data(), pooled.size());
        return;
    }
    for (Property* record : pooled) batch.Add(record);
}

}  // namespace

void ReleaseProperties(IContext* context, const PropertyRange& records) noexcept {
    if (records.empty()) return;
    if (ReleaseBatch* const batch = ReleaseBatch::Innermost()) {
        ReleaseInto(*batch, context, records);
        return;
    }
    ReleaseBatch outermost(context);
    ReleaseInto(outermost, context, records);
    outermost.Flush();
}

void DropContextReference(std::shared_ptr<IContext>& reference) noexcept {
    ReleaseBatch* const batch = ReleaseBatch::Innermost();
    if (batch != nullptr && batch->owner == reference.get()) {
        batch->Keep(std::move(reference));
    } else {
        reference.reset();
    }
}

bool TryCopyBlobValue(const Property& property, unsigned char* buffer, int32_t* size) {
    if (property.valueType != LY_PROPERTYVALUETYPE_BLOB) return false;
    // Copies the shared pointer, not the bytes, and so keeps the data alive until the memcpy below
    // is done.
    const Blob bytes = property.GetBlobValue();
    const size_t count = bytes ? bytes->size() : 0;
    if (NegotiateSize(count, buffer, size) == SizeOutcome::TooSmall) return false;
    if (buffer != nullptr && count > 0) std::memcpy(buffer, bytes->data(), count);
    return true;
}

}  // namespace Lyra
