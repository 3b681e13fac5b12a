#include "objects/object_writer.h"

#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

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
    // misses overlap; a long one (the interactors) asks for the record after
    // next and the next entry's object while this entry is written.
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
    void WriteList(std::span<Property* const> elements) { WriteEntries<!kWithNames>(elements); }

    void TypedValueHeader(LY_PROPERTYVALUETYPE type) {
        Word(kTypedValueMarker);
        Word(static_cast<uint32_t>(type));
    }

    void Text(const CompactText& text) { Sized(text.data(), text.size()); }

    void Sized(const void* bytes, size_t size) {
        if (size > static_cast<size_t>(INT32_MAX)) {
            throw std::length_error("A string or blob does not fit in a stream");
        }
        Word(static_cast<uint32_t>(size));
        if (size > sizeof chunk_ - used_) {
            Flush();
            stream_.WriteBytes(bytes, static_cast<int32_t>(size));
            return;
        }
        if (size > 0) std::memcpy(chunk_ + used_, bytes, size);
        used_ += size;
    }

    void Word(uint32_t value) { Put(value); }
    void Word64(uint64_t value) { Put(value); }

    template <class Number>
    void Put(Number value) {
        if (sizeof chunk_ - used_ < sizeof value) Flush();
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
