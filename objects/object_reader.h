// Reading serialised objects that arrive from the engine. Everything read
// here is outside input: every count and size is checked against the bytes
// that remain before anything is made for it, and a malformed object fails
// whole with WireFormatError rather than yielding wrong values.
#pragma once

#include <memory>

#include "lyra/client.hpp"

namespace Lyra {

class BinaryStream;
class IInteractionObject;
class Message;
class PropertyBag;

// Reads one serialised object at the stream's position into the bag. Every
// name becomes an own name (a name in index form, the table's text), nested
// objects become property bags and lists array bags named "1" to "N".
void DeserializeProperties(PropertyBag& bag, BinaryStream& stream);

// A received message, read straight into its message and header objects;
// the result is the one that reading it into a bag and copying that into a
// message gives.
std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream);

// A typed object of the context: the serialised object read into a new bag,
// then copied into the class of `type` through the context's CreateObject.
std::shared_ptr<IInteractionObject> DeserializeObject(const std::shared_ptr<IContext>& context,
                                                      LY_INTERACTIONOBJECTTYPE type, BinaryStream& stream);

}  // namespace Lyra
