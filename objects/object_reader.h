// Reading serialised objects that arrive from the engine. Everything read
// here is outside input: every count and size is checked against the bytes
// that remain before anything is made for it, and a malformed object fails
// whole with WireFormatError rather than yielding wrong values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "lyra/client.hpp"

namespace Lyra {

class AsyncData;
class BinaryStream;
class IInteractionObject;
class Message;
class MessageHeader;
class PropertyBag;

// Reads one serialised object at the stream's position into the bag. Every
// name becomes an own name (a name in index form, the table's text), nested
// objects become property bags and lists array bags named "1" to "N".
void DeserializeProperties(PropertyBag& bag, BinaryStream& stream);

// A count check alone still lets a small input make many objects (an empty
// list is four bytes); one message from the engine may make at most this
// many bags and properties, which keeps its memory to tens of megabytes.
inline constexpr int64_t LY_MAX_ITEMS_PER_MESSAGE = 262144;

// A received message, read straight into its message and header objects;
// the result is the one that reading it into a bag and copying that into a
// message gives.
std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream);
// The same within another budget of bags and properties: for a reader of
// what the library itself sends, whose snapshots may hold more.
std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                                            int64_t itemBudget);

// The same, with the body of a message whose header `wantsContent` accepts
// read straight into the content a handler gets: `content` is then what
// AsyncData::CreateFrom of the body gives, and the message keeps no body.
// Only an event's body, its "Type" ahead of its "Data", is read so; any
// other body, and one that would fail, is read as above and leaves
// `content` empty, for the copy to judge. A filter that throws wants none.
using ContentFilter = std::function<bool(const MessageHeader&)>;
std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                                            const ContentFilter& wantsContent, std::shared_ptr<AsyncData>& content);

// What routing reads of an event's header: its integer "MessageType" and
// the integer "SerialNumber" of its "Metadata".
struct EventNumbers {
    int messageType = 0;
    int serialNumber = 0;
};
// Whether a message numbered so has its content read ahead; must not throw.
using EventFilter = std::function<bool(int messageType)>;

// The same, but a message of the shape an event comes in, a "Header" of an
// integer "MessageType" and a "Metadata" of an integer "SerialNumber" and
// nothing else, then a "Body" that reads as content, those names once each
// and in that order, whose type `wantsEvent` accepts, makes no message at
// all: the result is then empty and `numbers` and `content` are set, as
// reading it with the overload above and looking the numbers up would give.
// Any other message reads as with the overload above and leaves `numbers`
// empty.
std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                                            const ContentFilter& wantsContent, const EventFilter& wantsEvent,
                                            std::shared_ptr<AsyncData>& content, std::optional<EventNumbers>& numbers);

// A typed object of the context: the serialised object read into a new bag,
// then copied into the class of `type` through the context's CreateObject.
std::shared_ptr<IInteractionObject> DeserializeObject(const std::shared_ptr<IContext>& context,
                                                      LY_INTERACTIONOBJECTTYPE type, BinaryStream& stream);

}  // namespace Lyra
