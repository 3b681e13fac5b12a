/*
 * Turns an object tree into one line of text by recursion. Describe opens the stream;
 * DescribeObject writes brackets and names, and DescribeValue writes a tag for the value's type
 * and calls back into DescribeObject for nested objects. Properties keep the order GetProperties
 * gives, so reordering them changes the text. A bag holding a=5 becomes {a=i5}.
 */
#include "tests/wire/object_description.h"

#include <sstream>

#include "objects/interaction_object.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace LyraTest {
namespace {

void DescribeObject(const Lyra::IInteractionObject& object, std::ostringstream& out);

void DescribeValue(const Lyra::Property& property, std::ostringstream& out) {
    switch (property.valueType) {
        case LY_PROPERTYVALUETYPE_EMPTY:
            out << "empty";
            break;
        case LY_PROPERTYVALUETYPE_OBJECT:
            if (const auto object = property.GetObjectValue()) {
                DescribeObject(*object, out);
            } else {
                // A null object prints differently from a property without a value, which prints
                // empty.
                out << "nothing";
            }
            break;
        case LY_PROPERTYVALUETYPE_INTEGER:
            out << "i" << property.GetIntegerValue();
            break;
        case LY_PROPERTYVALUETYPE_REAL:
            out << "r" << property.GetRealValue();
            break;
        case LY_PROPERTYVALUETYPE_STRING:
            out << '"' << property.GetStringValue() << '"';
            break;
        case LY_PROPERTYVALUETYPE_BLOB:
            out << "b";
            // Without the cast a byte would be streamed as a character; bytes 7 and 0 print as "b
            // 7 0".
            for (unsigned char byte : *property.GetBlobValue()) out << ' ' << static_cast<int>(byte);
            break;
    }
}

void DescribeObject(const Lyra::IInteractionObject& object, std::ostringstream& out) {
    // The type test must come first, as the cast is valid only for a property bag.
    const bool isArray = object.GetType() == LY_INTERACTIONOBJECTTYPE_PROPERTYBAG &&
                         static_cast<const Lyra::PropertyBag&>(object).IsArray();
    out << (isArray ? '[' : '{');
    const char* separator = "";
    for (const Lyra::Property* property : object.GetProperties()) {
        out << separator << property->GetName() << '=';
        DescribeValue(*property, out);
        separator = ",";
    }
    out << (isArray ? ']' : '}');
}

}  // namespace

std::string Describe(const Lyra::IInteractionObject& object) {
    std::ostringstream out;
    DescribeObject(object, out);
    return out.str();
}

}  // namespace LyraTest
