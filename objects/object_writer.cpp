#include "objects/object_writer.h"

#include <stdexcept>

#include "objects/binary_stream.h"
#include "objects/interaction_object.h"
#include "objects/literal_names.h"
#include "objects/object_nesting.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/wire_format.h"

namespace Lyra {
namespace {

void WriteName(const Property& property, BinaryStream& stream) {
    if (property.literalIndex != LY_NO_LITERAL_INDEX) {
        stream.WriteUInt32(static_cast<uint32_t>(property.literalIndex) | LY_LITERAL_INDEX_FLAG);
    } else {
        stream.WriteString(property.name);
    }
}

void WriteTypedValueHeader(LY_PROPERTYVALUETYPE type, BinaryStream& stream) {
    stream.WriteUInt32(kTypedValueMarker);
    stream.WriteUInt32(static_cast<uint32_t>(type));
}

void WriteList(const PropertyBag& bag, BinaryStream& stream) {
    const NestingScope scope(NestingWalk::Writing);
    const std::vector<Property*>& elements = bag.PropertyList();
    stream.WriteUInt32(static_cast<uint32_t>(elements.size()));
    for (const Property* element : elements) SerializePropertyValue(*element, stream);
}

void WriteObjectValue(const IInteractionObject* object, BinaryStream& stream) {
    // An object value may hold no object; it has no wire form of its own.
    if (object == nullptr) {
        WriteTypedValueHeader(LY_PROPERTYVALUETYPE_EMPTY, stream);
        return;
    }
    if (object->GetType() == LY_INTERACTIONOBJECTTYPE_PROPERTYBAG) {
        const auto& bag = static_cast<const PropertyBag&>(*object);
        if (bag.IsArray()) {
            WriteList(bag, stream);
            return;
        }
    }
    WriteTypedValueHeader(LY_PROPERTYVALUETYPE_OBJECT, stream);
    object->Serialize(stream);
}

}  // namespace

void SerializeProperties(const std::vector<Property*>& properties, BinaryStream& stream) {
    const NestingScope scope(NestingWalk::Writing);
    stream.WriteUInt32(static_cast<uint32_t>(properties.size()));
    for (const Property* property : properties) {
        WriteName(*property, stream);
        SerializePropertyValue(*property, stream);
    }
}

void SerializePropertyValue(const Property& property, BinaryStream& stream) {
    switch (property.valueType) {
        case LY_PROPERTYVALUETYPE_EMPTY:
            WriteTypedValueHeader(LY_PROPERTYVALUETYPE_EMPTY, stream);
            return;
        case LY_PROPERTYVALUETYPE_OBJECT:
            WriteObjectValue(property.ReadObjectUnchecked().get(), stream);
            return;
        case LY_PROPERTYVALUETYPE_INTEGER:
            WriteTypedValueHeader(property.valueType, stream);
            stream.WriteUInt32(static_cast<uint32_t>(property.ReadIntegerUnchecked()));
            return;
        case LY_PROPERTYVALUETYPE_REAL:
            WriteTypedValueHeader(property.valueType, stream);
            stream.WriteDouble(property.ReadRealUnchecked());
            return;
        case LY_PROPERTYVALUETYPE_STRING:
            WriteTypedValueHeader(property.valueType, stream);
            stream.WriteString(property.GetStringValue());
            return;
        case LY_PROPERTYVALUETYPE_BLOB:
            WriteTypedValueHeader(property.valueType, stream);
            stream.WriteBlob(property.GetBlobValue());
            return;
    }
    throw std::logic_error("A property holds a value of unknown type " +
                           std::to_string(static_cast<int>(property.valueType)));
}

}  // namespace Lyra
