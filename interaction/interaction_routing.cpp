// The interaction layer: receiving, routing, registrations and the
// reaction to the connection.
#include "interaction/interaction_layer.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "environment/thread_innermost.h"
#include "objects/async_data.h"
#include "objects/command.h"
#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"

namespace Lyra {
namespace {

int MessageTypeOf(const MessageHeader& header) { return header.messageType->GetIntegerValue(); }

// The messages handled without dispatchers on this thread, queued behind
// the one being handled.
struct LocalCompletionRun : ThreadInnermost<LocalCompletionRun> {
    std::deque<std::function<void()>> queued;
};

}  // namespace

// The dispatcher that hands a message to a handler reads this record and
// the content only. An event's content is built on the thread that read the
// message, ahead of its turn: the message's objects are then made, read and
// let go by one thread, in its cache, and a handler's thread touches a few
// lines of memory per message instead of every object of it.
struct InteractionLayer::ReceivedMessage final : ReleaseQueue::Item {
    ReceivedMessage(std::shared_ptr<Message> readMessage, std::shared_ptr<const void> readFrame)
        : message(std::move(readMessage)), frame(std::move(readFrame)) {}

    // Empty for an event read straight into its content.
    const std::shared_ptr<Message> message;
    const std::shared_ptr<const void> frame;
    // Set before the message is routed, for messages of the ordered
    // dispatcher other than responses; the failure is reported in the
    // message's turn, as a build at that point would report it.
    bool contentBuilt = false;
    LY_MESSAGETYPE contentType = LY_MESSAGETYPE_EVENT;
    std::shared_ptr<AsyncData> content;
    std::exception_ptr contentFailure;
    // A waited request's response that completed it as it was received,
    // and keeps only its place in the order of the serial numbers.
    bool answered = false;
    // Read with the routing, when the header holds an integer one.
    std::optional<int> serialNumber;
};

Property* InteractionLayer::FindSerialNumber(const MessageHeader& header) {
    const auto metadata = header.GetMetadata();
    Property* serial = nullptr;
    return metadata && metadata->TryGetProperty(serial, "SerialNumber") ? serial : nullptr;
}

// A serial number that is missing or not an integer is looked for again,
// to fail as it always did.
int InteractionLayer::GetSerialNumber(const ReceivedPtr& received) {
    if (received->serialNumber) return *received->serialNumber;
    const auto metadata = received->message->GetHeader()->GetMetadata();
    Property* serial = nullptr;
    if (!metadata || !metadata->TryGetProperty(serial, "SerialNumber")) ThrowPropertyNotFound();
    return serial->GetIntegerValue();
}

// ---- receiving -------------------------------------------------------------

void InteractionLayer::OnDataReceived(const BinaryStream& frame, ConnectionNumber connection) {
    if (!deserializationDispatcher_->IsRunning()) return;
    deserializationDispatcher_->Post(ReceivedFrame{frame, connection});
}

// A frame that is not a valid message, or cannot be routed (a serial
// number of the wrong kind), is outside input gone wrong: it is logged and
// dropped, and the connection goes on.
void InteractionLayer::OnStreamReceived(const ReceivedFrame& frame) {
    // Taken first and held to the end: a message let go here may hold the
    // last other reference to the context, which would end this layer in
    // the middle of the job.
    const auto context = owner_->WeakContext().lock();
    if (!context) return;
    released_->Collect();
    if (frame.ended) {
        try {
            ForgetConnections(frame.connection);
        } catch (...) {
            logger_.LogCurrentException("Could not forget a lost connection: ");
        }
        return;
    }
    try {
        BinaryStream bytes = frame.bytes;
        std::shared_ptr<AsyncData> content;
        std::optional<EventNumbers> numbers;
        std::shared_ptr<Message> message =
            DeserializeMessage(context, bytes, buildsContentAhead_, buildsEventAhead_, content, numbers);
        // The message keeps its frame's buffer, so the frame counts against
        // the pipe's receive bound until the message is handled or replaced.
        const std::shared_ptr<ReceivedMessage> received(new ReceivedMessage(std::move(message), bytes.buffer),
                                                        [released = released_](ReceivedMessage* spent) {
                                                            released->Give(std::unique_ptr<ReleaseQueue::Item>(spent));
                                                        });
        // A header that cannot be read drops the message here, before its
        // content would be looked at.
        const Routing routing = numbers ? EventRouting(*received, *numbers) : ReadRouting(*received);
        PrepareContent(*received, std::move(content), routing);
        if (routing.requestId && CompleteWaitedRequest(*received, routing.requestId, *routing.header)) {
            received->answered = true;
            if (routing.dispatcher != orderedDispatcher_.get()) return;
        }
        {
            // Under the lock, so that no message of an older connection enters
            // the stores between the check and the post.
            std::lock_guard lock(routingLock_);
            if (!EnterConnection(frame.connection) || RouteMessage(received, routing) != defaultDispatcher_.get()) {
                return;
            }
        }
        NoteResponseArrived(routing);
    } catch (...) {
        logger_.LogCurrentException("Dropped a malformed message: ");
    }
}

bool InteractionLayer::EnterConnection(ConnectionNumber connection) {
    if (connection < routedConnection_) return false;
    if (connection > routedConnection_) {
        // Each connection numbers its messages from 1; what the ones before
        // brought and can still be delivered goes first.
        routedConnection_ = connection;
        RestartOrderedStores();
    }
    return true;
}

void InteractionLayer::RestartOrderedStores() {
    orderedStore_->Restart();
    singleStore_->Restart();
}

std::optional<int> InteractionLayer::FindRequestId(LY_MESSAGETYPE messageType, const MessageHeader& header) {
    if (messageType != LY_MESSAGETYPE_RESPONSE) return std::nullopt;
    const auto metadata = header.GetMetadata();
    Property* requestId = nullptr;
    if (!metadata || !metadata->TryGetProperty(requestId, "RequestId") ||
        requestId->valueType != LY_PROPERTYVALUETYPE_INTEGER) {
        return std::nullopt;
    }
    return requestId->ReadIntegerUnchecked();
}

InteractionLayer::Routing InteractionLayer::ReadRouting(ReceivedMessage& received) {
    Routing routing;
    routing.header = received.message->GetHeader();
    const int messageType = MessageTypeOf(*routing.header);
    routing.messageType = static_cast<LY_MESSAGETYPE>(messageType);
    const Property* serial = FindSerialNumber(*routing.header);
    if (serial != nullptr && serial->valueType == LY_PROPERTYVALUETYPE_INTEGER) {
        received.serialNumber = serial->ReadIntegerUnchecked();
    }
    routing.dispatcher = &SelectDispatcher(messageType, serial != nullptr);
    routing.requestId = FindRequestId(routing.messageType, *routing.header);
    return routing;
}

// An event read with no message: its content is built, and nothing looks
// at a header.
InteractionLayer::Routing InteractionLayer::EventRouting(ReceivedMessage& received, const EventNumbers& numbers) {
    Routing routing;
    routing.messageType = static_cast<LY_MESSAGETYPE>(numbers.messageType);
    received.serialNumber = numbers.serialNumber;
    routing.dispatcher = &SelectDispatcher(numbers.messageType, true);
    return routing;
}

// A response names its request whatever its serial number says, so one
// that the ordered store refuses still completes its request.
InteractionLayer::MessageDispatcher* InteractionLayer::RouteMessage(const ReceivedPtr& received,
                                                                    const Routing& routing) {
    MessageDispatcher& dispatcher = *routing.dispatcher;
    try {
        return dispatcher.IsRunning() && dispatcher.Post(received) ? &dispatcher : nullptr;
    } catch (...) {
        if (&dispatcher == defaultDispatcher_.get() || routing.messageType != LY_MESSAGETYPE_RESPONSE) throw;
        return defaultDispatcher_->IsRunning() && defaultDispatcher_->Post(received) ? defaultDispatcher_.get()
                                                                                     : nullptr;
    }
}

void InteractionLayer::NoteResponseArrived(const Routing& routing) {
    if (routing.requestId) ForgetRequest(*routing.requestId);
}

// A failure response made here has no serial number: the default
// dispatcher takes it. Once that has stopped (a released context with user
// frames, whose application can run no job of it any more) the request
// completes on this thread, the application's own, as nothing else would:
// it would keep its command, and with it the context, for ever.
void InteractionLayer::RouteLocalMessage(std::shared_ptr<Message> message) {
    const ReceivedPtr received = std::make_shared<const ReceivedMessage>(std::move(message), nullptr);
    const auto header = received->message->GetHeader();
    if (CompleteWaitedRequest(*received, FindRequestId(static_cast<LY_MESSAGETYPE>(MessageTypeOf(*header)), *header),
                              *header)) {
        return;
    }
    if (!defaultDispatcher_->Post(received)) HandleWithoutDispatchers(received);
}

// One after another: a completion that sends again adds its own to the run
// instead of nesting in it, so a request retried from its completion loops
// rather than deepening the stack.
void InteractionLayer::HandleWithoutDispatchers(const ReceivedPtr& received) {
    if (LocalCompletionRun* const running = LocalCompletionRun::Innermost()) {
        running->queued.emplace_back([this, received] { HandleMessage(received); });
        return;
    }
    LocalCompletionRun run;
    HandleMessage(received);
    while (!run.queued.empty()) {
        const std::function<void()> next = std::move(run.queued.front());
        run.queued.pop_front();
        next();
    }
}

// Runs where the response is received or made: the completion of a waited
// request runs no application code, so no thread has to run a job for it.
bool InteractionLayer::CompleteWaitedRequest(const ReceivedMessage& received, std::optional<int> requestId,
                                             const MessageHeader& header) {
    if (!requestId) return false;
    const int id = *requestId;
    {
        std::lock_guard lock(requestLock_);
        if (waitedRequests_.count(id) == 0) return false;
    }
    const auto asyncData = BuildContent(LY_MESSAGETYPE_RESPONSE, received.message->GetBody());
    {
        // A repeated response that came meanwhile completed it already.
        std::lock_guard lock(requestLock_);
        if (waitedRequests_.erase(id) == 0) return true;
    }
    InvokeWithHandle(*asyncData, [&](const lyInteractionObject* handle) { DeliverResponse(header, handle); });
    return true;
}

bool InteractionLayer::BuildsContentAhead(LY_MESSAGETYPE messageType, const MessageDispatcher& dispatcher) const {
    return messageType != LY_MESSAGETYPE_RESPONSE && &dispatcher == orderedDispatcher_.get();
}

bool InteractionLayer::BuildsContentAhead(const MessageHeader& header) {
    const int messageType = MessageTypeOf(header);
    return BuildsContentAhead(static_cast<LY_MESSAGETYPE>(messageType),
                              SelectDispatcher(messageType, FindSerialNumber(header) != nullptr));
}

// Content the reader made was asked for by the same rule, of the same
// header; content it could not make is built as HandleMessage would build
// it.
void InteractionLayer::PrepareContent(ReceivedMessage& received, std::shared_ptr<AsyncData> readContent,
                                      const Routing& routing) {
    const LY_MESSAGETYPE messageType = routing.messageType;
    if (readContent == nullptr && !BuildsContentAhead(messageType, *routing.dispatcher)) return;
    if (readContent != nullptr) {
        received.content = std::move(readContent);
    } else {
        try {
            received.content = BuildContent(messageType, received.message->GetBody());
        } catch (...) {
            received.contentFailure = std::current_exception();
        }
    }
    received.contentType = messageType;
    received.contentBuilt = true;
}

InteractionLayer::MessageDispatcher& InteractionLayer::SelectDispatcher(int messageType, bool hasSerialNumber) {
    if (messageType == LY_MESSAGETYPE_QUERY) return *singleDispatcher_;
    if (hasSerialNumber) return *orderedDispatcher_;
    return *defaultDispatcher_;
}

// A message whose content cannot be built reaches no handler: it is logged
// and dropped, and the jobs behind it run as usual.
void InteractionLayer::HandleMessage(const ReceivedPtr& received) {
    if (received->answered) return;
    try {
        if (received->contentBuilt) {
            if (received->contentFailure) std::rethrow_exception(received->contentFailure);
            if (!received->content) return;
            InvokeWithHandle(*received->content, [&](const lyInteractionObject* handle) {
                DeliverToHandlers(received->contentType, handle);
            });
            return;
        }
        const Message& message = *received->message;
        const auto header = message.GetHeader();
        const auto messageType = static_cast<LY_MESSAGETYPE>(MessageTypeOf(*header));
        const auto asyncData = BuildContent(messageType, message.GetBody());
        if (!asyncData) return;
        InvokeWithHandle(*asyncData,
                         [&](const lyInteractionObject* handle) { DeliverMessage(messageType, *header, handle); });
    } catch (...) {
        logger_.LogCurrentException("Dropped a message that could not be read: ");
    }
}

// The message is let go once its content is built and no one else reads
// it, so the content may take the body's nested bags over instead of
// copying them. Only for the building: a handler run on this thread copies
// as usual.
std::shared_ptr<AsyncData> InteractionLayer::BuildContent(LY_MESSAGETYPE messageType,
                                                          const std::shared_ptr<IInteractionObject>& body) {
    const DisposableSourceScope disposable;
    return BuildAsyncData(messageType, body);
}

// A message without a body has nothing to hand to a handler. A response
// still completes its request at once: with the engine's "Result" when it
// can be read, without content when the content cannot be built.
std::shared_ptr<AsyncData> InteractionLayer::BuildAsyncData(LY_MESSAGETYPE messageType,
                                                            const std::shared_ptr<IInteractionObject>& body) {
    if (messageType != LY_MESSAGETYPE_RESPONSE) return body ? AsyncData::CreateFrom(SharedContext(), body) : nullptr;
    if (body) {
        try {
            return AsyncData::CreateFrom(SharedContext(), body);
        } catch (...) {
            logger_.LogCurrentException("Completing a request without the content of its response: ");
        }
    }
    auto contentless = AsyncData::Create(SharedContext());
    Property* result = nullptr;
    if (body && body->TryGetProperty(result, "Result") && result->valueType == LY_PROPERTYVALUETYPE_INTEGER) {
        contentless->SetResultCode(static_cast<LY_RESULT>(result->ReadIntegerUnchecked()));
    }
    return contentless;
}

void InteractionLayer::DeliverMessage(LY_MESSAGETYPE messageType, const MessageHeader& header,
                                      const lyInteractionObject* asyncData) {
    if (messageType == LY_MESSAGETYPE_RESPONSE) {
        DeliverResponse(header, asyncData);
        return;
    }
    DeliverToHandlers(messageType, asyncData);
}

void InteractionLayer::DeliverToHandlers(LY_MESSAGETYPE messageType, const lyInteractionObject* asyncData) {
    std::vector<std::shared_ptr<Registry::Handler>> handlers;
    {
        std::lock_guard lock(handlerLock_);
        handlers = GetOrCreateHandlerRegistry(messageType)->GetHandlers();
    }
    for (const auto& handler : handlers) handler->Invoke(asyncData);
}

// ---- message handlers ------------------------------------------------------

std::shared_ptr<InteractionLayer::Registry> InteractionLayer::GetOrCreateHandlerRegistry(LY_MESSAGETYPE messageType) {
    auto& registry = messageHandlers_[messageType];
    if (!registry) registry = std::make_shared<Registry>();
    return registry;
}

// A query handler without "TargetProcessId" could never be registered with
// the engine; it is refused before it is stored anywhere.
int InteractionLayer::RegisterMessageHandler(LY_MESSAGETYPE messageType,
                                             const std::shared_ptr<IInteractionObject>& options, const Handler& handler,
                                             bool attachThread) {
    if (messageType == LY_MESSAGETYPE_QUERY) {
        if (!options) ThrowPropertyNotFound();
        GetStringProperty(*options, "TargetProcessId");
    }
    std::lock_guard lock(handlerLock_);
    auto entry = std::make_shared<Registry::Handler>(handler, options, attachThread);
    const int ticket = GetOrCreateHandlerRegistry(messageType)->Add(entry);
    handlerMessageTypes_[ticket] = messageType;
    if (transport_->IsConnected()) SendHandlerRegistration(messageType, *entry);
    return ticket;
}

// The unregistration command goes out before the local removal; the wait
// for running calls happens with no lock of the layer held, so a handler
// may unregister itself.
bool InteractionLayer::UnregisterMessageHandler(int ticket) {
    std::shared_ptr<Registry::Handler> removed;
    {
        std::lock_guard lock(handlerLock_);
        const auto type = handlerMessageTypes_.find(ticket);
        if (type == handlerMessageTypes_.end()) return false;
        const auto registry = GetOrCreateHandlerRegistry(type->second);
        if (type->second == LY_MESSAGETYPE_QUERY) {
            if (const auto handler = registry->Find(ticket)) {
                ExecuteRegistrationCommand(LY_COMMANDTYPE_UNREGISTERQUERYHANDLER,
                                           GetStringProperty(*handler->options, "TargetProcessId"));
            }
        }
        removed = registry->Detach(ticket);
        if (!removed) return false;
        handlerMessageTypes_.erase(type);
    }
    removed->gate.WaitForCalls();
    return true;
}

bool InteractionLayer::TryGetMessageType(LY_MESSAGETYPE* messageType, int ticket) {
    std::lock_guard lock(handlerLock_);
    const auto found = handlerMessageTypes_.find(ticket);
    if (found == handlerMessageTypes_.end()) return false;
    *messageType = found->second;
    return true;
}

std::shared_ptr<IInteractionObject> InteractionLayer::GetMessageHandlerOptions(int ticket) {
    std::lock_guard lock(handlerLock_);
    const auto type = handlerMessageTypes_.find(ticket);
    if (type == handlerMessageTypes_.end()) return nullptr;
    const auto registry = messageHandlers_.find(type->second);
    if (registry == messageHandlers_.end()) return nullptr;
    const auto handler = registry->second->Find(ticket);
    return handler ? handler->options : nullptr;
}

void InteractionLayer::SendHandlerRegistration(LY_MESSAGETYPE messageType, const Registry::Handler& handler) {
    if (messageType != LY_MESSAGETYPE_QUERY) return;
    ExecuteRegistrationCommand(LY_COMMANDTYPE_REGISTERQUERYHANDLER,
                               GetStringProperty(*handler.options, "TargetProcessId"));
}

void InteractionLayer::ExecuteRegistrationCommand(LY_COMMANDTYPE commandType, const std::string& targetProcessId) {
    const auto context = SharedContext();
    auto data = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    SetStringProperty(*data, "TargetProcessId", targetProcessId);
    SetStringProperty(*data, "AgentId", owner_->GetAgentId());
    auto command = Command::Create(context, commandType);
    SetObjectProperty(*command, "Data", data);
    command->Execute([this](const lyInteractionObject* asyncData) { OnRegistrationCompleted(asyncData); }, this);
}

void InteractionLayer::OnRegistrationCompleted(const lyInteractionObject* asyncData) {
    const auto* data = dynamic_cast<const AsyncData*>(ObjectFromHandle(asyncData));
    int result = 0;
    if (data == nullptr || !data->GetResultCode(result) || result != LY_RESULT_OK) {
        logger_.Log(LY_LOGLEVEL_INFO, "A registration command failed");
    }
}

// ---- state observers -------------------------------------------------------

void InteractionLayer::ExecuteObserverCommand(LY_COMMANDTYPE commandType,
                                              const std::shared_ptr<PropertyBag>& observer) {
    auto command = Command::Create(SharedContext(), commandType);
    SetObjectProperty(*command, "Data", observer);
    command->Execute(nullptr, this);
}

void InteractionLayer::RegisterStateObserver(const std::string& statePath) {
    std::shared_ptr<PropertyBag> added;
    {
        std::lock_guard lock(observerLock_);
        if (stateObservers_.count(statePath)) return;
        added = PropertyBag::Create(SharedContext(), LY_PROPERTYBAGTYPE_OBJECT, false);
        SetStringProperty(*added, "StatePath", statePath);
        stateObservers_[statePath] = added;
    }
    if (transport_->IsConnected()) ExecuteObserverCommand(LY_COMMANDTYPE_REGISTERSTATEOBSERVER, added);
}

bool InteractionLayer::UnregisterStateObserver(const std::string& statePath) {
    std::shared_ptr<PropertyBag> removed;
    {
        std::lock_guard lock(observerLock_);
        const auto found = stateObservers_.find(statePath);
        if (found == stateObservers_.end()) return false;
        removed = std::move(found->second);
        stateObservers_.erase(found);
    }
    if (transport_->IsConnected()) ExecuteObserverCommand(LY_COMMANDTYPE_UNREGISTERSTATEOBSERVER, removed);
    return true;
}

// ---- the connection --------------------------------------------------------

// A lost connection is forgotten when the transport tells of it, not here:
// a change handled late must not touch the connection made since.
void InteractionLayer::OnConnectionStateChanged(LY_CONNECTIONSTATE state) {
    if (state == LY_CONNECTIONSTATE_CONNECTED) OnConnected();
}

// Behind the frames those connections received, so that a response that
// arrived completes its request.
void InteractionLayer::OnConnectionsGone(ConnectionNumber last) {
    deserializationDispatcher_->Post(ReceivedFrame{{}, last, true});
}

// What went out on the connections that are gone cannot be answered any
// more, and their messages that wait behind a gap in the ordered stores
// never get their turn; what already can is still delivered, ahead of the
// next connection, which numbers its messages from 1 again. Requests and
// messages of a later connection stay.
void InteractionLayer::ForgetConnections(ConnectionNumber last) {
    FailRequestsOfReplacedConnections(last + 1);
    std::lock_guard lock(routingLock_);
    if (routedConnection_ > last) return;
    routedConnection_ = last + 1;
    RestartOrderedStores();
}

// One registration that fails does not keep the ones after it from going out.
void InteractionLayer::OnConnected() {
    {
        std::lock_guard lock(handlerLock_);
        for (const auto& [messageType, registry] : messageHandlers_) {
            for (const auto& handler : registry->GetHandlers()) {
                try {
                    SendHandlerRegistration(messageType, *handler);
                } catch (...) {
                    logger_.LogCurrentException("Could not register a message handler with the engine: ");
                }
            }
        }
    }
    std::lock_guard lock(observerLock_);
    for (const auto& [path, observer] : stateObservers_) {
        try {
            ExecuteObserverCommand(LY_COMMANDTYPE_REGISTERSTATEOBSERVER, observer);
        } catch (...) {
            logger_.LogCurrentException("Could not register a state observer with the engine: ");
        }
    }
}

// A lost connection was replaced without a change of state. Every frame of
// the ones before it was handed on before the replacement was announced,
// so they are forgotten behind those frames: what they brought is
// delivered, responses included, and only their requests still unanswered
// fail. The registrations go out again at once. Requests and messages of
// the new connection, which may come before all this, stay.
void InteractionLayer::OnConnectionReplaced(ConnectionNumber connection) {
    OnConnectionsGone(connection - 1);
    OnConnected();
}

}  // namespace Lyra
