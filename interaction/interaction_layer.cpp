// The interaction layer: construction, sending, requests and shutdown.
#include "interaction/interaction_layer.h"

#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {
namespace {

void SetInteger(IInteractionObject& object, const char* name, int value) {
    FindOrCreateProperty(object, name).SetIntegerValue(value);
}

}  // namespace

InteractionLayer::InteractionLayer(IInteractionOwner* owner, std::shared_ptr<ITransportLayer> transport)
    : owner_(owner), transport_(std::move(transport)), logger_(owner, "InteractionLayer") {
    const auto scheduler = owner_->GetScheduler();
    defaultDispatcher_ = std::make_unique<SchedulingDispatcher<MessagePtr>>(
        "Default Message Dispatcher", scheduler, [this](const MessagePtr& message) { HandleMessage(message); });
    orderedStore_ = std::make_shared<OrderedQueueWorkItemStore<int, MessagePtr>>(1, &GetSerialNumber,
                                                                                 [](int key) { return key + 1; });
    orderedDispatcher_ = std::make_unique<SchedulingDispatcher<MessagePtr>>(
        "Ordered Message Dispatcher", orderedStore_, scheduler,
        [this](const MessagePtr& message) { HandleMessage(message); });
    singleStore_ = std::make_shared<OrderedSingleItemStore<int, MessagePtr>>(1, &GetSerialNumber);
    singleDispatcher_ = std::make_unique<SchedulingDispatcher<MessagePtr>>(
        "Single Message Dispatcher", singleStore_, scheduler,
        [this](const MessagePtr& message) { HandleMessage(message); });
    deserializationDispatcher_ = std::make_unique<SchedulingDispatcher<ReceivedFrame>>(
        "Message Deserialization", scheduler, [this](const ReceivedFrame& frame) { OnStreamReceived(frame); });

    stateHandlerTicket_ =
        transport_->RegisterConnectionStateChangedHandler(std::make_shared<CallbackHandler<void(LY_CONNECTIONSTATE)>>(
            [this](LY_CONNECTIONSTATE state) { OnConnectionStateChanged(state); }, nullptr, false));
    renewedHandlerTicket_ = transport_->RegisterConnectionRenewedHandler(
        std::make_shared<CallbackHandler<void()>>([this] { OnConnectionRenewed(); }, nullptr, false));
    transport_->SetDataReceivedHandler([this](const BinaryStream& frame) { OnDataReceived(frame); });
}

InteractionLayer::~InteractionLayer() {
    Shutdown();
    StopDispatchers();
}

void InteractionLayer::StopDispatchers() {
    deserializationDispatcher_->Stop();
    defaultDispatcher_->Stop();
    orderedDispatcher_->Stop();
    singleDispatcher_->Stop();
}

// Throws std::bad_weak_ptr once the context is being destroyed.
std::shared_ptr<IContext> InteractionLayer::SharedContext() const {
    return std::shared_ptr<IContext>(owner_->WeakContext());
}

bool InteractionLayer::SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                                   std::shared_ptr<IInteractionObject> body) {
    auto message = Message::Create(SharedContext(), messageType);
    if (metadata) SetObjectProperty(*message->GetHeader(), "Metadata", metadata);
    if (body) SetObjectProperty(*message, "Body", body);
    BinaryStream stream;
    message->Serialize(stream);
    return transport_->Send(stream);
}

bool InteractionLayer::SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                                   BinaryStream body) {
    auto bag = SharedContext()->CreatePropertyBag();
    DeserializeProperties(*bag, body);
    return SendMessage(messageType, metadata, bag);
}

bool InteractionLayer::SendRequestMessage(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                                          int requestId) {
    auto metadata = PropertyBag::Create(SharedContext(), LY_PROPERTYBAGTYPE_OBJECT, false);
    SetInteger(*metadata, "RequestType", requestType);
    SetInteger(*metadata, "RequestId", requestId);
    return SendMessage(LY_MESSAGETYPE_REQUEST, metadata, body);
}

// The pending entry exists before the bytes leave, so an immediate response
// finds it. A request that cannot be sent completes later with 28, never
// inside this call.
bool InteractionLayer::SendRequest(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                                   const Handler& completion) {
    const int requestId = pendingRequests_.Add(std::function<void(const lyInteractionObject*)>(completion));
    try {
        if (transport_->IsConnected() && SendRequestMessage(requestType, body, requestId)) return true;
    } catch (...) {
        // An object that cannot be written (too deep, a cycle) fails the request.
    }
    FailPendingRequest(requestId);
    return false;
}

void InteractionLayer::FailPendingRequest(int requestId) {
    const auto context = SharedContext();
    auto response = Message::Create(context, LY_MESSAGETYPE_RESPONSE);
    auto metadata = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    SetInteger(*metadata, "RequestId", requestId);
    SetObjectProperty(*response->GetHeader(), "Metadata", metadata);
    auto body = context->CreatePropertyBag();
    SetInteger(*body, "Result", LY_RESULT_CANCELLED);
    SetObjectProperty(*response, "Body", body);
    RouteMessage(response);
}

void InteractionLayer::FailAllPendingRequests() {
    for (int requestId : pendingRequests_.GetTickets()) FailPendingRequest(requestId);
}

// The completion is taken out of the table before it is called, so a
// response that arrives twice (or races the local failure) completes once.
void InteractionLayer::DeliverResponse(const MessageHeader& header, const lyInteractionObject* asyncData) {
    const auto metadata = header.GetMetadata();
    Property* requestId = nullptr;
    if (!metadata || !metadata->TryGetProperty(requestId, "RequestId")) ThrowPropertyNotFound();
    const auto pending = pendingRequests_.Detach(requestId->GetIntegerValue());
    if (!pending || !pending->callback) return;
    try {
        pending->callback(asyncData);
    } catch (...) {
        // Whatever the application's completion throws stays with it.
    }
}

void InteractionLayer::Shutdown() {
    if (running_.exchange(0) == 0) return;
    logger_.Log(LY_LOGLEVEL_INFO, "Shutting down Interaction Layer...");
    transport_->UnregisterConnectionStateChangedHandler(stateHandlerTicket_);
    transport_->UnregisterConnectionRenewedHandler(renewedHandlerTicket_);
    transport_->Shutdown();
    FailAllPendingRequests();
    {
        std::lock_guard lock(handlerLock_);
        messageHandlers_.clear();
    }
    {
        std::lock_guard lock(observerLock_);
        stateObservers_.clear();
    }
    logger_.Log(LY_LOGLEVEL_INFO, "Interaction Layer shutdown completed!");
}

}  // namespace Lyra
