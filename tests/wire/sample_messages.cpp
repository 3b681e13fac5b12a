/*
 * Builds sample messages in memory and turns them into the byte streams that the format test reads
 * and writes back. Each builder creates a message, fills its metadata and body through the small
 * helpers, and returns it; SampleMessages passes the results through ReceivedBytes and pairs them
 * with names. The contents are fixed, and together they cover empty messages, nested objects, both
 * forms of list and the different value kinds.
 */
#include "tests/wire/sample_messages.h"

#include "objects/behavior.h"
#include "objects/bounds.h"
#include "objects/command.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/notification.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/state_bag.h"

namespace LyraTest {
namespace {

using Lyra::FindOrCreateProperty;
using Lyra::IInteractionObject;
using Lyra::Message;
using Lyra::PropertyBag;

using ContextPtr = std::shared_ptr<Lyra::IContext>;

std::shared_ptr<PropertyBag> Bag(const ContextPtr& context) { return context->CreatePropertyBag(); }

void SetInteger(IInteractionObject& object, const std::string& name, int value) {
    FindOrCreateProperty(object, name).SetIntegerValue(value);
}

// A message whose header carries integer metadata.
std::shared_ptr<Message> WithMetadata(const ContextPtr& context, LY_MESSAGETYPE type,
                                      std::initializer_list<std::pair<const char*, int>> entries) {
    auto message = Message::Create(context, type);
    auto metadata = Bag(context);
    // The metadata properties are created in the order of the entries, which is also their order
    // in the bytes.
    for (const auto& [name, value] : entries) SetInteger(*metadata, name, value);
    // Fills the metadata property that Message::Create already put in the header; until then it is
    // empty.
    message->GetHeader()->metadata->SetObjectValue(metadata);
    return message;
}

// A body as the engine sends content: its object type and the object.
void SetBody(Message& message, LY_INTERACTIONOBJECTTYPE type, std::shared_ptr<IInteractionObject> data) {
    // Gives the body the shape {Type=..., Data=...}. Type says what kind of object Data is, which
    // the bytes of a nested object do not tell by themselves. An existing body is replaced, so
    // additions to the body have to come after this call.
    auto body = message.GetContext()->CreatePropertyBag();
    SetInteger(*body, "Type", type);
    Lyra::SetObjectProperty(*body, "Data", data);
    message.body->SetObjectValue(body);
}

// The received form: every property own-named, which is what a copy makes.
Lyra::BinaryStream ReceivedBytes(const ContextPtr& context, const std::shared_ptr<Message>& message) {
    Lyra::BinaryStream stream;
    PropertyBag::CreateFrom(context, message)->Serialize(stream);
    // Leaves the stream at its start, so a caller can deserialise from it at once.
    stream.position = 0;
    return stream;
}

// A commit request whose body is the command itself, not the Type and Data pair that SetBody
// makes. The command's data is a snapshot with a list of window ids and a list of interactors.
std::shared_ptr<Message> Request(const ContextPtr& context) {
    auto message = WithMetadata(context, LY_MESSAGETYPE_REQUEST, {{"RequestType", 1}, {"RequestId", 7}});
    auto command = Lyra::Command::Create(context, LY_COMMANDTYPE_COMMITSNAPSHOT);
    // An object bag with the array flag is a keyed list: its elements have names in memory, here
    // "button", but the format writes it as a plain list without them.
    auto interactors = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, true);
    auto interactor = Bag(context);
    Lyra::SetStringProperty(*interactor, "Id", "button");
    FindOrCreateProperty(*interactor, "Z").SetRealValue(0.5);
    auto bounds = Lyra::Bounds::Create(context, LY_BOUNDSTYPE_RECTANGULAR);
    auto rectangle = Bag(context);
    for (const char* name : {"X", "Y", "Width", "Height"}) FindOrCreateProperty(*rectangle, name).SetRealValue(8.25);
    bounds->data->SetObjectValue(rectangle);
    Lyra::SetObjectProperty(*interactor, "Bounds", bounds);
    auto behaviors = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, true);
    // The key is the number of the behavior's type: ACTIVATABLE is written as 4.
    Lyra::SetObjectProperty(*behaviors, "4", Lyra::Behavior::Create(context, LY_BEHAVIORTYPE_ACTIVATABLE));
    Lyra::SetObjectProperty(*interactor, "Behaviors", behaviors);
    Lyra::SetObjectProperty(*interactors, "button", interactor);
    auto windowIds = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    windowIds->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue("window-1");
    auto snapshot = Bag(context);
    Lyra::SetObjectProperty(*snapshot, "WindowIds", windowIds);
    Lyra::SetObjectProperty(*snapshot, "Interactors", interactors);
    command->data->SetObjectValue(snapshot);
    message->body->SetObjectValue(command);
    return message;
}

// Answers the request above by carrying the same RequestId, 7. Its body ends up with three
// properties in this order: Type, Data and Result.
std::shared_ptr<Message> Response(const ContextPtr& context) {
    auto message = WithMetadata(context, LY_MESSAGETYPE_RESPONSE, {{"RequestId", 7}, {"SerialNumber", 3}});
    auto state = Lyra::StateBag::Create(context, "eyeTracking.state");
    // Writes into the object that StateBag::Create has already placed in data; the state's path
    // serves as the property name as well.
    SetInteger(*state->data->GetObjectValue(), "eyeTracking.state", 2);
    SetBody(*message, LY_INTERACTIONOBJECTTYPE_STATEBAG, state);
    // Needs the body that SetBody has just attached, so the two calls cannot change places.
    SetInteger(*message->GetBody(), "Result", LY_RESULT_OK);
    return message;
}

// Has no metadata, so the header keeps its empty one. The notification is a plain bag, and the
// body's Type marks it as a notification. The state bag lies two levels down, as Data inside the
// body's Data, and is given no values.
std::shared_ptr<Message> StateChanged(const ContextPtr& context) {
    auto message = Message::Create(context, LY_MESSAGETYPE_NOTIFICATION);
    auto notification = Bag(context);
    SetInteger(*notification, "NotificationType", 1);
    Lyra::SetObjectProperty(*notification, "Data", Lyra::StateBag::Create(context, "userPresence"));
    SetBody(*message, LY_INTERACTIONOBJECTTYPE_NOTIFICATION, notification);
    return message;
}

// Every value kind, a nested bag, a nested list and an empty list.
std::shared_ptr<Message> Event(const ContextPtr& context) {
    auto message = Message::Create(context, LY_MESSAGETYPE_EVENT);
    auto data = Bag(context);
    SetInteger(*data, "Negative", -12345);
    // Far outside the range of a float, so the value survives only if reals keep double precision
    // throughout.
    FindOrCreateProperty(*data, "Real").SetRealValue(-1.0e300);
    // The explicit length 3 keeps the zero in the middle; built from the literal alone, the string
    // would end after "a".
    Lyra::SetStringProperty(*data, "Text", std::string("a\0b", 3));
    data->AddNamedProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue("unnamed");
    // Includes zero and values above 127, which would show up a terminator or a signed byte.
    const unsigned char bytes[] = {0, 1, 254, 255};
    FindOrCreateProperty(*data, "Blob").SetBlobValue(bytes, sizeof bytes);
    // A blob of length zero is still a blob, unlike the next property, which never gets a value
    // and stays empty.
    FindOrCreateProperty(*data, "NoBytes").SetBlobValue(nullptr, 0);
    FindOrCreateProperty(*data, "Nothing");
    auto list = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    // The list becomes 1, [], {}. The empty list and the empty bag differ on the wire: the list is
    // a bare count of 0, while the bag has an object marker before its count.
    list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1);
    list->CreateProperty("", LY_PROPERTYFLAG_NONE)
        ->SetObjectValue(PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true));
    list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(Bag(context));
    Lyra::SetObjectProperty(*data, "List", list);
    SetBody(*message, LY_INTERACTIONOBJECTTYPE_EVENT, data);
    return message;
}

// A query for a region of two windows.
std::shared_ptr<Message> Query(const ContextPtr& context) {
    auto message = WithMetadata(context, LY_MESSAGETYPE_QUERY, {{"SerialNumber", 1}});
    auto bounds = Lyra::Bounds::Create(context, LY_BOUNDSTYPE_RECTANGULAR);
    auto rectangle = Bag(context);
    // The integer 640 is converted by SetRealValue, so the value is still stored and written as a
    // real.
    for (const char* name : {"X", "Y", "Width", "Height"}) FindOrCreateProperty(*rectangle, name).SetRealValue(640);
    bounds->data->SetObjectValue(rectangle);
    auto windowIds = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    for (const char* id : {"main", "tools"}) windowIds->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue(id);
    auto query = Bag(context);
    Lyra::SetObjectProperty(*query, "Bounds", bounds);
    Lyra::SetObjectProperty(*query, "WindowIds", windowIds);
    SetBody(*message, LY_INTERACTIONOBJECTTYPE_QUERY, query);
    return message;
}

// An event for one interactor with two behaviors.
std::shared_ptr<Message> InteractionEvent(const ContextPtr& context) {
    auto message = WithMetadata(context, LY_MESSAGETYPE_EVENT, {{"SerialNumber", 2}});
    auto behaviors = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    // Builds a plain array here, where Request uses a keyed list for its behaviors, so the samples
    // hold both forms.
    for (const auto type : {LY_BEHAVIORTYPE_ACTIVATABLE, LY_BEHAVIORTYPE_GAZEAWARE}) {
        auto behavior = Lyra::Behavior::Create(context, type);
        auto parameters = Bag(context);
        // The parameter depends on the behavior: the activatable one gets ActivatableEventType=1,
        // the gaze-aware one HasGaze=1.
        SetInteger(*parameters, type == LY_BEHAVIORTYPE_GAZEAWARE ? "HasGaze" : "ActivatableEventType", 1);
        behavior->data->SetObjectValue(parameters);
        behaviors->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(behavior);
    }
    auto event = Bag(context);
    Lyra::SetStringProperty(*event, "InteractorId", "button");
    Lyra::SetObjectProperty(*event, "Behaviors", behaviors);
    SetBody(*message, LY_INTERACTIONOBJECTTYPE_EVENT, event);
    return message;
}

}  // namespace

// Builds the messages anew on each call. The names identify a sample in test failures, and the
// first entry is a bare message, with neither metadata nor body filled in.
std::vector<SampleMessage> SampleMessages(const ContextPtr& context) {
    return {
        {"empty-request", ReceivedBytes(context, Message::Create(context, LY_MESSAGETYPE_REQUEST))},
        {"commit-request", ReceivedBytes(context, Request(context))},
        {"state-response", ReceivedBytes(context, Response(context))},
        {"state-changed", ReceivedBytes(context, StateChanged(context))},
        {"event", ReceivedBytes(context, Event(context))},
        {"query", ReceivedBytes(context, Query(context))},
        {"interaction-event", ReceivedBytes(context, InteractionEvent(context))},
    };
}

}  // namespace LyraTest
