#include "objects/object_writer.h"

#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "api/common/exceptions.h"
#include "environment/thread_innermost.h"
#include "objects/binary_stream.h"
#include "objects/interaction_object.h"
#include "objects/literal_names.h"
#include "objects/object_nesting.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/wire_format.h"

namespace Lyra {
namespace {

// Writes one object tree into a stream. Small fields gather in a chunk that
// goes to the stream in one write; nested objects continue in the same
// chunk, and so does an object that writes itself through its Serialize
// into a stream already being written on this thread.
class ObjectWriter : public ThreadInnermost<ObjectWriter> {
public:
    explicit ObjectWriter(BinaryStream& stream) noexcept : stream_(stream) {}

    // The writer already busy with this stream on this thread, if any.
    static ObjectWriter* For(const BinaryStream& stream) noexcept {
        ObjectWriter* const current = Innermost();
        return current != nullptr && &current->stream_ == &stream ? current : nullptr;
    }

    // Most objects keep no built-in property inside, and their list alone
    // is written as it always was.
    void WriteObject(const PropertyRange& properties) {
        if (properties.Inside().empty()) {
            WriteListedObject(properties.Listed());
        } else {
            WriteMixedObject(properties.Inside(), properties.Listed());
        }
    }

    void Flush() {
        stream_.WriteBytes(chunk_, static_cast<int32_t>(used_));
        used_ = 0;
    }

private:
    void WriteListedObject(std::span<Property* const> properties) { WriteEntries<kWithNames>(properties); }

    // An object's entries carry their names; a list's elements do not.
    static constexpr bool kWithNames = true;
    template <bool withNames>
    void WriteEntries(std::span<Property* const> entries) {
        const DepthScope scope(*this);
        Word(static_cast<uint32_t>(entries.size()));
        for (size_t index = 0; index < entries.size(); ++index) {
            AskAhead(entries, index);
            if constexpr (withNames) WriteName(*entries[index]);
            SerializePropertyValue(*entries[index]);
        }
    }

    // A list whose trees outgrow a core's cache, in a frame of its own, so
    // that the others carry no ring.
    [[gnu::noinline]] void WriteFarList(std::span<Property* const> elements) {
        const DepthScope scope(*this);
        Word(static_cast<uint32_t>(elements.size()));
        TreesAhead ahead;
        for (size_t index = 0; index < kTreesAhead; ++index) TreesAhead::AskFor(elements[index]);
        for (size_t index = 0; index < elements.size(); ++index) {
            ahead.Step(index + kTreesAhead < elements.size() ? elements[index + kTreesAhead] : nullptr);
            SerializePropertyValue(*elements[index]);
        }
    }

    void WriteNamed(const Property& property) {
        WriteName(property);
        SerializePropertyValue(property);
    }

    // Such objects are short: what they hold is asked for at once.
    void WriteMixedObject(std::span<Property> inside, std::span<Property* const> listed) {
        const DepthScope scope(*this);
        Word(static_cast<uint32_t>(inside.size() + listed.size()));
        for (const Property& property : inside) AskForObject(property);
        for (const Property* property : listed) AskForObject(*property);
        for (const Property& property : inside) WriteNamed(property);
        for (const Property* property : listed) WriteNamed(*property);
    }

    struct DepthScope {
        explicit DepthScope(ObjectWriter& writer) : writer_(writer) {
            // With 64 levels open the 65th is refused, which is what ends a cycle. The test
            // precedes the increment because a throwing constructor's destructor does not run.
            if (writer_.depth_ >= kMaxObjectNesting) {
                throw APIException("Objects nested too deeply to serialize", LY_RESULT_UNKNOWNERROR);
            }
            ++writer_.depth_;
        }
        ~DepthScope() { --writer_.depth_; }
        ObjectWriter& writer_;
    };

    // The records and objects of a large snapshot lie apart and out of cache
    // by the time it is written, and each nested object would be a miss of
    // its own after the one before. A short list (an object's properties)
    // asks for all the objects it holds before its first entry, so their
    // misses overlap; a long one asks for the record after next and the next
    // entry's object while this entry is written. One whose trees outgrow a
    // core's cache (the interactors of a large snapshot) asks for their
    // trees further ahead (TreesAhead); on a shorter one, whose trees are
    // still in cache, that walk would cost more than it saves.
    static void AskAhead(std::span<Property* const> properties, size_t index) noexcept {
        if (properties.size() <= kShortList) {
            if (index == 0) {
                for (const Property* property : properties) AskForObject(*property);
            }
            return;
        }
        if (index + 2 < properties.size()) __builtin_prefetch(properties[index + 2]);
        if (index + 1 < properties.size()) AskForObject(*properties[index + 1]);
    }

    static void AskForObject(const Property& property) noexcept {
        if (property.valueType == LY_PROPERTYVALUETYPE_OBJECT) __builtin_prefetch(property.ReadObjectUnchecked().get());
    }

    // The trees of the entries ahead of the one being written, asked for a
    // level at a time: each step, what the step before asked for has come
    // and is read for what it points to. An object takes two steps, one for
    // its first lines (its property table) and one for its properties, which
    // name the objects of the next level. A tree of the snapshot's is four
    // objects deep, and writing an entry takes longer than a miss, so an
    // entry's tree is in cache when it is written. What does not fit the
    // ring is left to be missed.
    class TreesAhead {
    public:
        // Into the core's outer caches only (the hint of the least locality
        // but none): the trees of ten entries asked for into its innermost
        // cache as well made the writing at 10000 interactors slower by a
        // fifth; an entry's lines are read from the outer one as it is
        // written.
        static void AskFor(const void* line) noexcept { __builtin_prefetch(line, 0, kOuter); }
        static void AskForLines(const void* first, size_t size) noexcept {
            const auto* bytes = static_cast<const char*>(first);
            for (size_t offset = 0; offset < size; offset += kLine) AskFor(bytes + offset);
            AskFor(bytes + size - 1);
        }
        // A listed property is a pooled record, which lies across two lines
        // as often as not: its value or its name would be a miss of its own.
        static void AskForRecord(const Property* record) noexcept { AskForLines(record, sizeof(PooledRecord)); }

        void Step(const Property* started) noexcept {
            for (size_t pending = count_; pending > 0; --pending) {
                const Pending next = ring_[first_];
                first_ = (first_ + 1) % kCapacity;
                --count_;
                if (next.object != nullptr) {
                    AskForProperties(next.object->PropertyList());
                } else {
                    for (size_t i = 0; i < next.insideCount; ++i) AskForChild(next.inside[i]);
                    for (size_t i = 0; i < next.listedCount; ++i) AskForChild(*next.listed[i]);
                }
            }
            // The record asked for at the step before.
            if (started_ != nullptr) AskForChild(*started_);
            if (started != nullptr) AskForRecord(started);
            started_ = started;
        }

    private:
        // An object whose table is asked for, or the properties of one.
        // Plain fields, so that the ring is not cleared for every writer.
        struct Pending {
            const IInteractionObject* object;
            const Property* inside;
            size_t insideCount;
            Property* const* listed;
            size_t listedCount;
        };
        static_assert(std::is_trivially_default_constructible_v<Pending>);
        static constexpr size_t kLine = 64;
        static constexpr int kOuter = 1;
        static constexpr size_t kCapacity = 64;

        void Push(const Pending& pending) noexcept {
            if (count_ == kCapacity) return;
            ring_[(first_ + count_) % kCapacity] = pending;
            ++count_;
        }
        // An object's first lines hold its table: the list's place and the
        // count of built-in properties inside.
        static constexpr size_t kTableBytes = 128;
        void AskForChild(const Property& property) noexcept {
            if (property.valueType != LY_PROPERTYVALUETYPE_OBJECT) return;
            const IInteractionObject* child = property.ReadObjectUnchecked().get();
            if (child == nullptr) return;
            AskForLines(child, kTableBytes);
            Push({child, nullptr, 0, nullptr, 0});
        }
        void AskForProperties(const PropertyRange& properties) noexcept {
            const std::span<Property> inside = properties.Inside();
            if (!inside.empty()) AskForLines(inside.data(), inside.size_bytes());
            for (const Property* property : properties.Listed()) AskForRecord(property);
            Push({nullptr, inside.data(), inside.size(), properties.Listed().data(), properties.Listed().size()});
        }

        Pending ring_[kCapacity];
        size_t first_ = 0;
        size_t count_ = 0;
        const Property* started_ = nullptr;
    };
    // A record, then two steps for each of an interactor's four levels of
    // objects, and one to spare.
    static constexpr size_t kTreesAhead = 10;
    // Some 500 interactors of a snapshot take a megabyte.
    static constexpr size_t kTreesAheadFrom = 512;

    static constexpr size_t kShortList = 16;

    void SerializePropertyValue(const Property& property) {
        switch (property.valueType) {
            case LY_PROPERTYVALUETYPE_EMPTY:
                TypedValueHeader(LY_PROPERTYVALUETYPE_EMPTY);
                return;
            case LY_PROPERTYVALUETYPE_OBJECT:
                WriteObjectValue(property.ReadObjectUnchecked().get());
                return;
            case LY_PROPERTYVALUETYPE_INTEGER:
                TypedValueHeader(property.valueType);
                Word(static_cast<uint32_t>(property.ReadIntegerUnchecked()));
                return;
            case LY_PROPERTYVALUETYPE_REAL:
                TypedValueHeader(property.valueType);
                Word64(std::bit_cast<uint64_t>(property.ReadRealUnchecked()));
                return;
            case LY_PROPERTYVALUETYPE_STRING:
                TypedValueHeader(property.valueType);
                Text(property.ReadStringUnchecked());
                return;
            case LY_PROPERTYVALUETYPE_BLOB: {
                TypedValueHeader(property.valueType);
                const Blob& bytes = property.ReadBlobUnchecked();
                Sized(bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0);
                return;
            }
        }
        // Each case above returns, so only a valueType without a case gets here.
        throw std::logic_error("A property holds a value of unknown type " +
                               std::to_string(static_cast<int>(property.valueType)));
    }

    void WriteName(const Property& property) {
        if (property.literalIndex != LY_NO_LITERAL_INDEX) {
            Word(static_cast<uint32_t>(property.literalIndex) | LY_LITERAL_INDEX_FLAG);
        } else {
            Text(property.OwnName());
        }
    }

    void WriteObjectValue(const IInteractionObject* object) {
        // An object value may hold no object; it has no wire form of its own.
        if (object == nullptr) {
            TypedValueHeader(LY_PROPERTYVALUETYPE_EMPTY);
            return;
        }
        if (object->GetType() == LY_INTERACTIONOBJECTTYPE_PROPERTYBAG) {
            const auto& bag = static_cast<const PropertyBag&>(*object);
            if (bag.IsArray()) {
                WriteList(bag.PropertyList().Listed());
                return;
            }
        }
        TypedValueHeader(LY_PROPERTYVALUETYPE_OBJECT);
        // What the object's Serialize writes, which for every class is its
        // property list, and which would only find this writer again.
        WriteObject(object->PropertyList());
    }

    // An array bag keeps no built-in property inside.
    void WriteList(std::span<Property* const> elements) {
        if (elements.size() >= kTreesAheadFrom) {
            WriteFarList(elements);
        } else {
            WriteEntries<!kWithNames>(elements);
        }
    }

    void TypedValueHeader(LY_PROPERTYVALUETYPE type) {
        Word(kTypedValueMarker);
        Word(static_cast<uint32_t>(type));
    }

    void Text(const CompactText& text) { Sized(text.data(), text.size()); }

    void Sized(const void* bytes, size_t size) {
        // Refused before the length word goes out, because the stream's write is given a signed
        // 32-bit size.
        if (size > static_cast<size_t>(INT32_MAX)) {
            throw std::length_error("A string or blob does not fit in a stream");
        }
        Word(static_cast<uint32_t>(size));
        // Bytes that do not fit go straight to the stream, after a flush that keeps the length
        // word ahead of them. With 4000 bytes used, the length word makes 4004 and leaves 92, so a
        // 100-byte text causes a flush of 4004 bytes and a direct write of 100.
        if (size > sizeof chunk_ - used_) {
            Flush();
            stream_.WriteBytes(bytes, static_cast<int32_t>(size));
            return;
        }
        // A missing blob comes as a null pointer with size 0, which memcpy must not be given.
        if (size > 0) std::memcpy(chunk_ + used_, bytes, size);
        used_ += size;
    }

    void Word(uint32_t value) { Put(value); }
    void Word64(uint64_t value) { Put(value); }

    template <class Number>
    void Put(Number value) {
        if (sizeof chunk_ - used_ < sizeof value) Flush();
        // Lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
        for (size_t i = 0; i < sizeof value; ++i) chunk_[used_ + i] = static_cast<unsigned char>(value >> (8 * i));
        used_ += sizeof value;
    }

    BinaryStream& stream_;
    int depth_ = 0;
    size_t used_ = 0;
    unsigned char chunk_[4096];
};

}  // namespace

void SerializeProperties(const PropertyRange& properties, BinaryStream& stream) {
    if (ObjectWriter* writer = ObjectWriter::For(stream)) {
        writer->WriteObject(properties);
        return;
    }
    ObjectWriter writer(stream);
    writer.WriteObject(properties);
    writer.Flush();
}

}  // namespace Lyra
