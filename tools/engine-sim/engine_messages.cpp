/*
 * Turns client frames into a few numbers and a data object, and builds the engine's frames as
 * trees of property bags in the library's binary form. Frames to be sent end in Serialize, which
 * puts a body into a message and one number into its metadata: the request id for a response, the
 * serial number for the rest. Query and Event build only content, which the caller passes on to
 * Unsolicited. The objects are made in the one context held here, and no method changes any other
 * state.
 */
#include "tools/engine-sim/engine_messages.h"

#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"
#include "objects/wire_format.h"
#include "transport/frame_format.h"

namespace LyraSim {
namespace {

// The client's messages are the simulator's input, not the library's: a
// snapshot of ten thousand interactors holds more than the library lets an
// engine message make, and no frame holds more than this.
constexpr int64_t kItemBudget = Lyra::kMaxFramePayloadSize / Lyra::kMinPropertySize;

// Gives 0 for a null object, a missing name and a value of another kind, so a caller cannot tell
// these from a real 0. The order of the tests matters: the property is set only by a successful
// lookup, and its kind has to be known before the unchecked read.
int IntegerOf(const Lyra::IInteractionObject* object, const char* name) {
    Lyra::Property* property = nullptr;
    if (object == nullptr || !object->TryGetProperty(property, name) ||
        property->valueType != LY_PROPERTYVALUETYPE_INTEGER) {
        return 0;
    }
    return property->ReadIntegerUnchecked();
}

}  // namespace

EngineMessages::EngineMessages(std::shared_ptr<Lyra::IContext> context) : context_(std::move(context)) {}

// The payload is copied into a buffer the stream owns, so nothing decoded refers to the caller's
// bytes. Errors in reading arrive as exceptions and become an empty result, which differs from a
// message whose numbers are all 0.
std::optional<ClientMessage> EngineMessages::Decode(const Bytes& payload) const {
    try {
        Lyra::BinaryStream stream(std::make_shared<std::vector<unsigned char>>(payload.begin(), payload.end()));
        const auto message = Lyra::DeserializeMessage(context_, stream, kItemBudget);
        const auto header = message->GetHeader();
        const auto metadata = header->GetMetadata();
        const auto body = message->GetBody();
        ClientMessage decoded;
        decoded.messageType = IntegerOf(header.get(), "MessageType");
        decoded.requestId = IntegerOf(metadata.get(), "RequestId");
        decoded.requestType = IntegerOf(metadata.get(), "RequestType");
        decoded.commandType = IntegerOf(body.get(), "CommandType");
        Lyra::Property* data = nullptr;
        // Looked up by name alone, whatever the command type, so a caller has to check commandType
        // before reading this as a command's data. The shared pointer keeps the data alive after
        // the message is gone.
        if (body && body->TryGetProperty(data, "Data")) decoded.data = data->GetObjectValueIfAny();
        return decoded;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// With null data the body is only the result, and the type is ignored. Response(42, 1, nullptr)
// gives metadata {RequestId=42} and body {Result=1}.
Bytes EngineMessages::Response(int requestId, int result, const Lyra::IInteractionObject* data,
                               LY_INTERACTIONOBJECTTYPE type) const {
    auto body = context_->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*body, "Result").SetIntegerValue(result);
    if (data != nullptr) {
        Lyra::FindOrCreateProperty(*body, "Type").SetIntegerValue(type);
        auto copy = context_->CreatePropertyBag();
        // The data is only borrowed through a plain pointer, while a nested object needs a shared
        // owner, so its properties go into a new bag. That bag has no class of its own; "Type"
        // tells the receiver what it stands for.
        Lyra::CopyProperties(*data, *copy);
        Lyra::SetObjectProperty(*body, "Data", copy);
    }
    return Serialize(LY_MESSAGETYPE_RESPONSE, "RequestId", requestId, body);
}

// Given content wins for each message type; the built-in state change is used only for a
// notification without any, and other types then carry just the id. With serial number 12, id 3
// and no content, a notification has the body {Type=10, Data={NotificationType=1,
// Data={StatePath="simulator.notification", Data={Id=3}}}, Id=3}.
Bytes EngineMessages::Unsolicited(LY_MESSAGETYPE messageType, int serialNumber, int id,
                                  const MessageContent& content) const {
    std::shared_ptr<Lyra::IInteractionObject> body = context_->CreatePropertyBag();
    if (content.data) {
        Lyra::FindOrCreateProperty(*body, "Type").SetIntegerValue(content.type);
        Lyra::SetObjectProperty(*body, "Data", content.data);
    } else if (messageType == LY_MESSAGETYPE_NOTIFICATION) {
        auto value = context_->CreatePropertyBag();
        Lyra::FindOrCreateProperty(*value, "Id").SetIntegerValue(id);
        auto state = context_->CreatePropertyBag();
        Lyra::SetStringProperty(*state, "StatePath", kNotifiedStatePath);
        Lyra::SetObjectProperty(*state, "Data", value);
        body = NotificationBody(state);
    }
    // Has to follow the branches above, since the notification branch replaces the whole body and
    // an id set earlier would be lost.
    Lyra::FindOrCreateProperty(*body, "Id").SetIntegerValue(id);
    return Serialize(messageType, "SerialNumber", serialNumber, body);
}

// Unlike Unsolicited, this adds no "Id" to the body.
Bytes EngineMessages::StateChanged(int serialNumber, const std::shared_ptr<Lyra::IInteractionObject>& stateBag) const {
    return Serialize(LY_MESSAGETYPE_NOTIFICATION, "SerialNumber", serialNumber, NotificationBody(stateBag));
}

// Body {"Type": 10, "Data": {"NotificationType": 1, "Data": the state bag}}.
std::shared_ptr<Lyra::IInteractionObject> EngineMessages::NotificationBody(
    const std::shared_ptr<Lyra::IInteractionObject>& state) const {
    auto notification = context_->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*notification, "NotificationType").SetIntegerValue(LY_NOTIFICATIONTYPE_STATECHANGED);
    Lyra::SetObjectProperty(*notification, "Data", state);
    auto body = context_->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*body, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_NOTIFICATION);
    Lyra::SetObjectProperty(*body, "Data", notification);
    return body;
}

// The default query gives {Bounds={BoundsType, Data={X=0, Y=0, Width=1920, Height=1080}},
// WindowIds=["main-window"]}. Without window ids the list is still there, but empty.
MessageContent EngineMessages::Query(const QueryContent& query) const {
    auto rectangle = context_->CreatePropertyBag();
    Lyra::SetRealProperty(*rectangle, "X", query.bounds.x);
    Lyra::SetRealProperty(*rectangle, "Y", query.bounds.y);
    Lyra::SetRealProperty(*rectangle, "Width", query.bounds.width);
    Lyra::SetRealProperty(*rectangle, "Height", query.bounds.height);
    auto bounds = context_->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*bounds, "BoundsType").SetIntegerValue(LY_BOUNDSTYPE_RECTANGULAR);
    Lyra::SetObjectProperty(*bounds, "Data", rectangle);
    auto windowIds = Lyra::PropertyBag::Create(context_, LY_PROPERTYBAGTYPE_ARRAY, true);
    for (const std::string& windowId : query.windowIds) {
        windowIds->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue(windowId);
    }
    auto data = context_->CreatePropertyBag();
    Lyra::SetObjectProperty(*data, "Bounds", bounds);
    Lyra::SetObjectProperty(*data, "WindowIds", windowIds);
    return {LY_INTERACTIONOBJECTTYPE_QUERY, data};
}

MessageContent EngineMessages::Event(int id, const CommittedInteractor& interactor) const {
    auto behaviors = Lyra::PropertyBag::Create(context_, LY_PROPERTYBAGTYPE_ARRAY, true);
    const auto add = [&](const std::shared_ptr<Lyra::IInteractionObject>& behavior) {
        // EventBehavior returns null for types without event data, and those must not become
        // entries. An interactor committed with only such types gets an empty list, not the
        // defaults below.
        if (behavior) behaviors->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(behavior);
    };
    // For ids 1 to 6 "HasGaze" runs 1, 0, 1, 0, 1, 0, and the activatable behavior joins at 3 and
    // 6.
    if (interactor.behaviorTypes.empty()) {
        add(Behavior(LY_BEHAVIORTYPE_GAZEAWARE, {{"HasGaze", id % 2}}));
        if (id % 3 == 0) add(Behavior(LY_BEHAVIORTYPE_ACTIVATABLE, {{"ActivatableEventType", 1}}));
    }
    for (const int type : interactor.behaviorTypes) add(EventBehavior(type, id));
    auto data = context_->CreatePropertyBag();
    Lyra::SetStringProperty(*data, "InteractorId", interactor.id);
    Lyra::SetObjectProperty(*data, "Behaviors", behaviors);
    return {LY_INTERACTIONOBJECTTYPE_EVENT, data};
}

// Types the engine sends no event data for get none here either.
std::shared_ptr<Lyra::IInteractionObject> EngineMessages::EventBehavior(int type, int id) const {
    // Follows the id, so events with rising ids have rising timestamps: id 4 gives 1004.
    const double time = 1000.0 + id;
    switch (type) {
        case LY_BEHAVIORTYPE_GAZEPOINTDATA:
            return Behavior(type, {{"GazePointDataMode", 1}}, {{"Timestamp", time}, {"X", 10.0 * id}, {"Y", 20.5}});
        case LY_BEHAVIORTYPE_GAZEAWARE:
            return Behavior(type, {{"HasGaze", id % 2}});
        case LY_BEHAVIORTYPE_ACTIVATABLE:
            // The two focus values are opposites: an odd id gives tentative focus 1 and focus 0,
            // an even id the reverse.
            return Behavior(type, {{"ActivatableEventType", LY_ACTIVATABLEEVENTTYPE_ACTIVATIONFOCUSCHANGED},
                                   {"HasTentativeActivationFocus", id % 2},
                                   {"HasActivationFocus", 1 - id % 2}});
        case LY_BEHAVIORTYPE_PANNABLE:
            return Behavior(type, {{"PannableEventType", LY_PANNABLEEVENTTYPE_PAN}},
                            {{"PanVelocityX", 1.5 * id}, {"PanVelocityY", -2.0}});
        case LY_BEHAVIORTYPE_FIXATIONDATA:
            // The event type goes round within 1 to 3: ids 1, 2 and 3 give 2, 3 and 1.
            return Behavior(type, {{"FixationDataEventType", 1 + id % 3}, {"FixationDataMode", 1}},
                            {{"Timestamp", time}, {"X", 5.0 * id}, {"Y", 7.25}});
        default:
            return nullptr;
    }
}

// Integers and reals come in separate lists because they are stored as different value kinds, and
// a reader that checks the kind, as IntegerOf does, takes the wrong one as missing. The integers
// are written first.
std::shared_ptr<Lyra::IInteractionObject> EngineMessages::Behavior(
    int type, std::initializer_list<std::pair<const char*, int>> integers,
    std::initializer_list<std::pair<const char*, double>> reals) const {
    auto parameters = context_->CreatePropertyBag();
    for (const auto& [name, value] : integers) Lyra::FindOrCreateProperty(*parameters, name).SetIntegerValue(value);
    for (const auto& [name, value] : reals) Lyra::SetRealProperty(*parameters, name, value);
    auto behavior = context_->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*behavior, "BehaviorType").SetIntegerValue(type);
    Lyra::SetObjectProperty(*behavior, "Data", parameters);
    return behavior;
}

Bytes EngineMessages::Serialize(LY_MESSAGETYPE messageType, const char* numberName, int number,
                                const std::shared_ptr<Lyra::IInteractionObject>& body) const {
    auto message = Lyra::Message::Create(context_, messageType);
    auto metadata = context_->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*metadata, numberName).SetIntegerValue(number);
    // A new message already has empty metadata and an empty body; this call and the next fill them
    // in.
    Lyra::SetObjectProperty(*message->GetHeader(), "Metadata", metadata);
    Lyra::SetObjectProperty(*message, "Body", body);
    Lyra::BinaryStream stream;
    message->Serialize(stream);
    // The stream ends with this call, so its bytes are moved out and a large frame is not copied.
    return std::move(*stream.buffer);
}

}  // namespace LyraSim
