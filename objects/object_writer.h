// The serialised form of objects, as the client writes it: an object is its
// property count, then each property's name and value in list order.
#pragma once

namespace Lyra {

class BinaryStream;
class PropertyRange;

// The body of every class's Serialize. Refuses objects nested deeper than
// kMaxObjectNesting (a cycle among them) with APIException 1.
void SerializeProperties(const PropertyRange& properties, BinaryStream& stream);

}  // namespace Lyra
