/*
 * Writes an object and everything below it as indented text. The writer prints a heading for each
 * object, then its properties between brackets, and calls itself again for a property that holds
 * an object. The chain of objects currently open is the state that stops cycles and limits depth.
 * Number format and locale come from the stream, which the string form sets up before it starts.
 */
#include "objects/text_format.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <vector>

#include "api/common/address_text.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {

namespace {

// Two spaces a level, so level 3 gives six.
std::string Indent(unsigned level) { return std::string(2 * static_cast<size_t>(level), ' '); }

// Array-like bags list their values without the automatic names.
bool IsArrayLike(const IInteractionObject& object) {
    const auto* bag = dynamic_cast<const PropertyBag*>(&object);
    return bag != nullptr && (bag->GetBagType() == LY_PROPERTYBAGTYPE_ARRAY || bag->IsArray());
}

// Remembers the objects being written, outermost first, to cut cycles and
// bound the recursion.
class ObjectWriter {
public:
    explicit ObjectWriter(std::ostream& stream) : stream_(stream) {}

    void WriteObject(const IInteractionObject& object, unsigned level) {
        stream_ << object.GetTypeName() << " #" << object.GetHandleCount() << " @"
                << FormatAddress(object.InternalGetHandle());
        // Only enclosing objects count as a cycle. One that two sibling properties share is
        // written in full both times, because it leaves path_ after the first.
        if (std::find(path_.begin(), path_.end(), &object) != path_.end()) {
            stream_ << " (cycle)";
            return;
        }
        // path_ holds the enclosing objects, so the outermost one arrives here with a size of 0.
        if (path_.size() >= kMaxFormatNesting) {
            stream_ << " (nested too deep)";
            return;
        }
        const bool inArray = IsArrayLike(object);
        path_.push_back(&object);
        stream_ << "\n" << Indent(level) << (inArray ? "[" : "{") << "\n";
        for (const Property* property : object.GetProperties()) {
            stream_ << Indent(level + 1);
            WriteProperty(*property, level + 1, inArray);
            stream_ << "\n";
        }
        stream_ << Indent(level) << (inArray ? "]" : "}");
        path_.pop_back();
    }

private:
    void WriteProperty(const Property& property, unsigned level, bool inArray) {
        if (!inArray) stream_ << property.GetName() << ": ";
        WriteValue(property, level);
        // The last element gets its comma too.
        if (inArray) stream_ << ",";
    }

    void WriteValue(const Property& property, unsigned level) {
        switch (property.valueType) {
            case LY_PROPERTYVALUETYPE_EMPTY:
                stream_ << "empty";
                return;
            case LY_PROPERTYVALUETYPE_OBJECT:
                // An object value may hold no object; there is nothing to follow.
                if (const auto object = property.GetObjectValue()) {
                    // The level has already grown by one for the property. Inside an object at
                    // level 0, properties sit at level 1, and a nested object's brackets at level
                    // 2.
                    WriteObject(*object, level + 1);
                } else {
                    stream_ << "empty";
                }
                return;
            case LY_PROPERTYVALUETYPE_INTEGER:
                stream_ << property.GetIntegerValue();
                return;
            case LY_PROPERTYVALUETYPE_REAL:
                stream_ << property.GetRealValue();
                return;
            case LY_PROPERTYVALUETYPE_STRING:
                stream_ << '"' << property.GetStringValue() << '"';
                return;
            case LY_PROPERTYVALUETYPE_BLOB:
                WriteBlob(property.GetBlobValue());
                return;
        }
        // Reached only by a value type that none of the cases names.
        stream_ << "?";
    }

    void WriteBlob(const Blob& bytes) {
        // The size goes out before std::hex and is decimal: bytes 0, 10 and 255 give "#3
        // [0,a,ff,]", and a null blob "#0 []".
        stream_ << "#" << (bytes ? bytes->size() : 0) << " [" << std::hex;
        if (bytes) {
            // Without the cast the stream would print characters, not numbers.
            for (const unsigned char byte : *bytes) stream_ << static_cast<unsigned>(byte) << ",";
        }
        // std::hex stays set on the stream, so without this later integers would come out in
        // hexadecimal.
        stream_ << std::dec << "]";
    }

    std::ostream& stream_;
    std::vector<const IInteractionObject*> path_;
};

}  // namespace

void FormatObject(const IInteractionObject& object, std::ostream& stream, unsigned level) {
    ObjectWriter(stream).WriteObject(object, level);
}

// The classic locale keeps the digits the same whatever the application's
// global locale is.
std::string FormatObjectAsString(const IInteractionObject& object) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    // With the default precision, 1.5 is written as 1.500000.
    stream << std::fixed;
    FormatObject(object, stream, 0);
    return stream.str();
}

}  // namespace Lyra
