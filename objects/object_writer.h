// The serialised form of objects, as the client writes it: an object is its
// property count, then each property's name and value in list order.
#pragma once

#include <vector>

namespace Lyra {

class BinaryStream;
struct Property;

// The body of every class's Serialize. Refuses objects nested deeper than
// kMaxObjectNesting (a cycle among them) with APIException 1.
void SerializeProperties(const std::vector<Property*>& properties, BinaryStream& stream);

// One value: -1, the value type and the payload; an array bag as its
// count and its values; an object value that holds no object as empty.
void SerializePropertyValue(const Property& property, BinaryStream& stream);

}  // namespace Lyra
