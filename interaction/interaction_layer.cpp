// The interaction layer: construction, sending, requests and shutdown.
#include "interaction/interaction_layer.h"

#include <algorithm>
#include <vector>

#include "environment/environment.h"
#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "platform/platform.h"

namespace Lyra {
namespace {

void SetInteger(IInteractionObject& object, const char* name, int value) {
    FindOrCreateProperty(object, name).SetIntegerValue(value);
}

// Stands for a request whose bytes are on their way: no connection has
// taken them yet, so no replacement can have failed it.
constexpr ConnectionNumber kSending = ~ConnectionNumber{0};

constexpr uint32_t kCompletionPollMs = 2;

}  // namespace

InteractionLayer::InteractionLayer(IInteractionOwner* owner, std::shared_ptr<IInternalTransport> transport)
    : owner_(owner), transport_(std::move(transport)), logger_(owner, "InteractionLayer") {
    const auto scheduler = owner_->GetScheduler();
    defaultDispatcher_ = std::make_unique<SchedulingDispatcher<ReceivedPtr>>(
        "Default Message Dispatcher", scheduler, [this](const ReceivedPtr& received) { HandleMessage(received); });
    orderedStore_ = std::make_shared<OrderedQueueWorkItemStore<int, ReceivedPtr>>(1, &GetSerialNumber,
                                                                                  [](int key) { return key + 1; });
    orderedDispatcher_ = std::make_unique<SchedulingDispatcher<ReceivedPtr>>(
        "Ordered Message Dispatcher", orderedStore_, scheduler,
        [this](const ReceivedPtr& received) { HandleMessage(received); });
    singleStore_ = std::make_shared<OrderedSingleItemStore<int, ReceivedPtr>>(1, &GetSerialNumber);
    singleDispatcher_ = std::make_unique<SchedulingDispatcher<ReceivedPtr>>(
        "Single Message Dispatcher", singleStore_, scheduler,
        [this](const ReceivedPtr& received) { HandleMessage(received); });
    // Rebuilding and routing a frame runs no application code, so it runs
    // on this worker whatever the scheduling model: the application's jobs
    // are its handlers and completions only, and none of them outlives the
    // layer whose frames it would route. The messages this worker makes are
    // let go on it too.
    deserializationDispatcher_ = std::make_unique<Dispatcher<ReceivedFrame>>(
        "Message Deserialization", [this](const ReceivedFrame& frame) { OnStreamReceived(frame); },
        [released = released_](bool away) {
            if (away) {
                released->Away();
            } else {
                released->Back();
            }
        });

    stateHandlerTicket_ =
        transport_->RegisterConnectionStateChangedHandler(std::make_shared<CallbackHandler<void(LY_CONNECTIONSTATE)>>(
            [this](LY_CONNECTIONSTATE state) { OnConnectionStateChanged(state); }, nullptr, false));
    replacedHandlerTicket_ =
        transport_->RegisterConnectionReplacedHandler(std::make_shared<CallbackHandler<void(ConnectionNumber)>>(
            [this](ConnectionNumber connection) { OnConnectionReplaced(connection); }, nullptr, false));
    goneHandlerTicket_ =
        transport_->RegisterConnectionsGoneHandler(std::make_shared<CallbackHandler<void(ConnectionNumber)>>(
            [this](ConnectionNumber last) { OnConnectionsGone(last); }, nullptr, false));
    transport_->SetNumberedDataReceivedHandler(
        [this](const BinaryStream& frame, ConnectionNumber connection) { OnDataReceived(frame, connection); });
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
    return SendNumberedMessage(messageType, metadata, body) != 0;
}

ConnectionNumber InteractionLayer::SendNumberedMessage(LY_MESSAGETYPE messageType,
                                                       const std::shared_ptr<IInteractionObject>& metadata,
                                                       const std::shared_ptr<IInteractionObject>& body) {
    auto message = Message::Create(SharedContext(), messageType);
    if (metadata) SetObjectProperty(*message->GetHeader(), "Metadata", metadata);
    if (body) SetObjectProperty(*message, "Body", body);
    // A large body written into a stream that grows as it goes is copied
    // again at every growth, into pages that are new each time.
    BinaryStream stream = keptStream_.Take(LY_STREAM_INITIAL_CAPACITY + (body ? body->SerializedSizeHint() : 0));
    message->Serialize(stream);
    const ConnectionNumber sent = transport_->SendNumbered(stream);
    keptStream_.Keep(stream);
    return sent;
}

bool InteractionLayer::SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                                   BinaryStream body) {
    auto bag = SharedContext()->CreatePropertyBag();
    DeserializeProperties(*bag, body);
    return SendMessage(messageType, metadata, bag);
}

ConnectionNumber InteractionLayer::SendRequestMessage(LY_REQUESTTYPE requestType,
                                                      const std::shared_ptr<IInteractionObject>& body, int requestId) {
    auto metadata = PropertyBag::Create(SharedContext(), LY_PROPERTYBAGTYPE_OBJECT, false);
    SetInteger(*metadata, "RequestType", requestType);
    SetInteger(*metadata, "RequestId", requestId);
    return SendNumberedMessage(LY_MESSAGETYPE_REQUEST, metadata, body);
}

// The pending entry exists before the bytes leave, so an immediate response
// finds it. A request that cannot be sent completes later with 28, never
// inside this call; so does one whose connection was replaced meanwhile.
bool InteractionLayer::SendRequest(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                                   const Handler& completion) {
    const int requestId = pendingRequests_.Add(std::function<void(const lyInteractionObject*)>(completion));
    {
        std::lock_guard lock(requestLock_);
        requestConnections_[requestId] = kSending;
        TellResponseAwaited();
        if (WaitedRequestScope::Take()) waitedRequests_.insert(requestId);
    }
    ConnectionNumber connection = 0;
    try {
        if (transport_->IsConnected()) connection = SendRequestMessage(requestType, body, requestId);
    } catch (...) {
        // An object that cannot be written (too deep, a cycle) fails the request.
        logger_.LogCurrentException("Could not send a request: ");
    }
    if (connection == 0) {
        FailPendingRequest(requestId);
        return false;
    }
    if (!RecordRequestConnection(requestId, connection)) FailPendingRequest(requestId);
    return true;
}

bool InteractionLayer::RecordRequestConnection(int requestId, ConnectionNumber connection) {
    std::lock_guard lock(requestLock_);
    const auto found = requestConnections_.find(requestId);
    // Answered already.
    if (found == requestConnections_.end()) return true;
    if (connection <= replacedConnections_) {
        requestConnections_.erase(found);
        TellResponseAwaited();
        return false;
    }
    found->second = connection;
    return true;
}

void InteractionLayer::ForgetRequest(int requestId) {
    std::lock_guard lock(requestLock_);
    requestConnections_.erase(requestId);
    TellResponseAwaited();
}

// With the request lock held, so that the transport hears the changes in
// the order they happen.
void InteractionLayer::TellResponseAwaited() {
    const bool awaited = !requestConnections_.empty();
    if (awaited == responseAwaited_) return;
    responseAwaited_ = awaited;
    transport_->SetResponseAwaited(awaited);
}

// Answered here: nothing is awaited from the engine for it any more.
void InteractionLayer::FailPendingRequest(int requestId) {
    ForgetRequest(requestId);
    const auto context = SharedContext();
    auto response = Message::Create(context, LY_MESSAGETYPE_RESPONSE);
    auto metadata = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    SetInteger(*metadata, "RequestId", requestId);
    SetObjectProperty(*response->GetHeader(), "Metadata", metadata);
    auto body = context->CreatePropertyBag();
    SetInteger(*body, "Result", LY_RESULT_CANCELLED);
    SetObjectProperty(*response, "Body", body);
    RouteLocalMessage(std::move(response));
}

void InteractionLayer::FailAllPendingRequests() {
    for (int requestId : pendingRequests_.GetTickets()) FailPendingRequest(requestId);
}

void InteractionLayer::WaitForCompletions() {
    // The application's jobs run only on threads of its own.
    const bool mayPump = !Environment::IsLibraryThread();
    const double deadline = Platform::PerformanceCounterMilliseconds() + kCompletionWaitMs;
    while (!pendingRequests_.GetTickets().empty() || completing_->load() != 0) {
        if (Platform::PerformanceCounterMilliseconds() >= deadline) return;
        if (mayPump) owner_->PumpScheduledJobs();
        Platform::SleepMilliseconds(kCompletionPollMs);
    }
}

// The engine forgets what the replaced connections carried; what went out
// on the current one, or is on its way, stays pending.
void InteractionLayer::FailRequestsOfReplacedConnections(ConnectionNumber current) {
    std::vector<int> failed;
    {
        std::lock_guard lock(requestLock_);
        if (current > 0) replacedConnections_ = std::max(replacedConnections_, current - 1);
        for (auto entry = requestConnections_.begin(); entry != requestConnections_.end();) {
            if (entry->second <= replacedConnections_) {
                failed.push_back(entry->first);
                entry = requestConnections_.erase(entry);
            } else {
                ++entry;
            }
        }
        TellResponseAwaited();
    }
    for (int requestId : failed) FailPendingRequest(requestId);
}

// The completion is taken out of the table before it is called, so a
// response that arrives twice (or races the local failure) completes once.
void InteractionLayer::DeliverResponse(const MessageHeader& header, const lyInteractionObject* asyncData) {
    const auto metadata = header.GetMetadata();
    Property* requestId = nullptr;
    if (!metadata || !metadata->TryGetProperty(requestId, "RequestId")) ThrowPropertyNotFound();
    const int id = requestId->GetIntegerValue();
    // Counted until the completion, and the command it holds, are gone.
    const std::shared_ptr<std::atomic<int32_t>> completing = completing_;
    ++*completing;
    struct Completed {
        std::atomic<int32_t>& count;
        ~Completed() { --count; }
    } completed{*completing};
    const auto pending = pendingRequests_.Detach(id);
    ForgetRequest(id);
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
    transport_->UnregisterConnectionReplacedHandler(replacedHandlerTicket_);
    transport_->UnregisterConnectionsGoneHandler(goneHandlerTicket_);
    // For good: a state handler that enables the connection again while
    // the context shuts down must not bring it back.
    transport_->Close();
    FailAllPendingRequests();
    // A pending command holds the context: once its completion has run, the
    // context can go with the application's last reference, and nothing of
    // it calls the application any more.
    WaitForCompletions();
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
