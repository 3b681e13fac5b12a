// A context's message traffic: requests wait under their ids for the
// engine's responses; received frames are rebuilt into messages and routed
// to the single (queries), ordered (serial numbers) or default dispatcher;
// handler and observer registrations follow the connection.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "context/dispatch/callback_registry.h"
#include "context/dispatch/ordered_queue_work_item_store.h"
#include "context/dispatch/scheduling_dispatcher.h"
#include "context/dispatch/single_item_store.h"
#include "environment/component_logger.h"
#include "environment/release_queue.h"
#include "environment/thread_innermost.h"
#include "interaction/interaction_owner.h"
#include "lyra/client.hpp"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/object_reader.h"
#include "transport/internal_transport.h"

namespace Lyra {

class AsyncData;
class PropertyBag;

// How long a shutdown waits for the completions of the requests it failed.
inline constexpr uint32_t kCompletionWaitMs = 1000;

// While one lives, the next request sent on its thread completes where its
// response is received, not as a job of the scheduler: its completion runs
// no application code and only wakes a thread that waits for it, which the
// application's jobs might never reach.
class WaitedRequestScope : public ThreadInnermost<WaitedRequestScope> {
public:
    WaitedRequestScope() noexcept = default;

    // Whether the request being sent is the waited one; true once.
    static bool Take() noexcept {
        WaitedRequestScope* const scope = Innermost();
        return scope != nullptr && !std::exchange(scope->taken_, true);
    }

private:
    bool taken_ = false;
};

class InteractionLayer final : public IInteractionLayer {
public:
    InteractionLayer(IInteractionOwner* owner, std::shared_ptr<IInternalTransport> transport);
    ~InteractionLayer() override;

    int RegisterMessageHandler(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& options,
                               const Handler& handler, bool attachThread) override;
    bool UnregisterMessageHandler(int ticket) override;
    bool TryGetMessageType(LY_MESSAGETYPE* messageType, int ticket) override;
    std::shared_ptr<IInteractionObject> GetMessageHandlerOptions(int ticket) override;
    void RegisterStateObserver(const std::string& statePath) override;
    bool UnregisterStateObserver(const std::string& statePath) override;
    bool SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                     std::shared_ptr<IInteractionObject> body) override;
    bool SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                     BinaryStream body) override;
    bool SendRequest(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                     const Handler& completion) override;
    void Shutdown() override;

    // Hands on what the dispatchers still hold and stops them, on the
    // calling thread; received frames go first, since they feed the others.
    void StopDispatchers();

private:
    // A received message with the frame it was read from; defined with the
    // receiving code.
    struct ReceivedMessage;
    using ReceivedPtr = std::shared_ptr<const ReceivedMessage>;
    // A received frame and the connection it came on; or, marked ended,
    // the news that this connection and every one before it are gone,
    // behind every frame they received.
    struct ReceivedFrame {
        BinaryStream bytes;
        ConnectionNumber connection = 0;
        bool ended = false;
    };
    using Registry = MessageHandlerRegistry;
    using MessageDispatcher = SchedulingDispatcher<ReceivedPtr>;
    // What routing reads of a received message's header, read once: the
    // deserialization worker, which every received frame passes, looked the
    // same few properties up half a dozen times a message.
    struct Routing {
        std::shared_ptr<MessageHeader> header;
        LY_MESSAGETYPE messageType = LY_MESSAGETYPE_EVENT;
        MessageDispatcher* dispatcher = nullptr;
        // A response's integer "RequestId".
        std::optional<int> requestId;
    };

    static int GetSerialNumber(const ReceivedPtr& received);
    // The header's "SerialNumber", if it has one.
    static Property* FindSerialNumber(const MessageHeader& header);
    // The integer "RequestId" of a response's header, if it has one.
    static std::optional<int> FindRequestId(LY_MESSAGETYPE messageType, const MessageHeader& header);

    // Requests and responses.
    // The number of the connection that took the message, 0 when none did.
    ConnectionNumber SendNumberedMessage(LY_MESSAGETYPE messageType,
                                         const std::shared_ptr<IInteractionObject>& metadata,
                                         const std::shared_ptr<IInteractionObject>& body);
    ConnectionNumber SendRequestMessage(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                                        int requestId);
    // False when the connection the request went out on has been replaced.
    bool RecordRequestConnection(int requestId, ConnectionNumber connection);
    void ForgetRequest(int requestId);
    // Tells the transport whether any request waits for its response.
    void TellResponseAwaited();
    void FailPendingRequest(int requestId);
    void FailAllPendingRequests();
    void FailRequestsOfReplacedConnections(ConnectionNumber current);
    // Completes a waited request with its response at once; false for the
    // response of any other request.
    bool CompleteWaitedRequest(const ReceivedMessage& received, std::optional<int> requestId,
                               const MessageHeader& header);
    // Bounded; the calling thread runs the application's queued jobs
    // meanwhile when it may.
    void WaitForCompletions();
    void DeliverResponse(const MessageHeader& header, const lyInteractionObject* asyncData);

    // Receiving.
    void OnDataReceived(const BinaryStream& frame, ConnectionNumber connection);
    void OnStreamReceived(const ReceivedFrame& frame);
    // False for a connection older than the one the ordered stores serve;
    // a newer one restarts them. Called with the routing lock held.
    bool EnterConnection(ConnectionNumber connection);
    // A new numbering: what can be delivered of the old one still goes first.
    void RestartOrderedStores();
    // True for the messages whose content is built ahead of their turn:
    // those of the ordered dispatcher other than responses.
    bool BuildsContentAhead(LY_MESSAGETYPE messageType, const MessageDispatcher& dispatcher) const;
    bool BuildsContentAhead(const MessageHeader& header);
    // Throws what reading the header throws; notes the message's serial
    // number when it is an integer.
    Routing ReadRouting(ReceivedMessage& received);
    Routing EventRouting(ReceivedMessage& received, const EventNumbers& numbers);
    // readContent is the content read with the message, if any.
    void PrepareContent(ReceivedMessage& received, std::shared_ptr<AsyncData> readContent, const Routing& routing);
    // The dispatcher that took the message; none once it has stopped.
    MessageDispatcher* RouteMessage(const ReceivedPtr& received, const Routing& routing);
    // A response that the default dispatcher holds is delivered whatever
    // comes: its request waits for the reader no more, and no longer fails
    // with its connection.
    void NoteResponseArrived(const Routing& routing);
    // A message made here, such as the response that fails a request.
    void RouteLocalMessage(std::shared_ptr<Message> message);
    void HandleWithoutDispatchers(const ReceivedPtr& received);
    MessageDispatcher& SelectDispatcher(int messageType, bool hasSerialNumber);
    void HandleMessage(const ReceivedPtr& received);
    std::shared_ptr<AsyncData> BuildContent(LY_MESSAGETYPE messageType,
                                            const std::shared_ptr<IInteractionObject>& body);
    std::shared_ptr<AsyncData> BuildAsyncData(LY_MESSAGETYPE messageType,
                                              const std::shared_ptr<IInteractionObject>& body);
    void DeliverMessage(LY_MESSAGETYPE messageType, const MessageHeader& header, const lyInteractionObject* asyncData);
    void DeliverToHandlers(LY_MESSAGETYPE messageType, const lyInteractionObject* asyncData);

    // Registrations.
    std::shared_ptr<Registry> GetOrCreateHandlerRegistry(LY_MESSAGETYPE messageType);
    void SendHandlerRegistration(LY_MESSAGETYPE messageType, const Registry::Handler& handler);
    void ExecuteRegistrationCommand(LY_COMMANDTYPE commandType, const std::string& targetProcessId);
    void ExecuteObserverCommand(LY_COMMANDTYPE commandType, const std::shared_ptr<PropertyBag>& observer);
    void OnRegistrationCompleted(const lyInteractionObject* asyncData);

    // The connection.
    void OnConnectionStateChanged(LY_CONNECTIONSTATE state);
    void OnConnected();
    void OnConnectionsGone(ConnectionNumber last);
    void ForgetConnections(ConnectionNumber last);
    void OnConnectionReplaced(ConnectionNumber connection);

    std::shared_ptr<IContext> SharedContext() const;

    std::atomic<int32_t> running_{1};
    IInteractionOwner* const owner_;
    const std::shared_ptr<IInternalTransport> transport_;
    int stateHandlerTicket_ = 0;
    int replacedHandlerTicket_ = 0;
    int goneHandlerTicket_ = 0;
    std::map<LY_MESSAGETYPE, std::shared_ptr<Registry>> messageHandlers_;
    std::map<int, LY_MESSAGETYPE> handlerMessageTypes_;
    std::mutex handlerLock_;
    std::map<std::string, std::shared_ptr<PropertyBag>> stateObservers_;
    std::mutex observerLock_;
    // The connection whose messages the ordered stores hold; messages of an
    // older one are dropped instead of taking a place in them.
    std::mutex routingLock_;
    ConnectionNumber routedConnection_ = 0;
    // The connection each pending request went out on, or kSending while
    // it goes out; requests sent locally failed are not listed.
    std::mutex requestLock_;
    std::map<int, ConnectionNumber> requestConnections_;
    // Every connection up to this number has been replaced.
    ConnectionNumber replacedConnections_ = 0;
    // What the transport was last told: whether requestConnections_ holds any.
    bool responseAwaited_ = false;
    // The pending requests sent in a WaitedRequestScope.
    std::set<int> waitedRequests_;
    // Received messages go back to the deserialization worker, which made
    // them, to be let go. Shared with the messages, which may outlive this.
    const std::shared_ptr<ReleaseQueue> released_ = std::make_shared<ReleaseQueue>();
    // The transport has written a message's bytes by the time its send
    // returns, and the next message is written into the same buffer.
    KeptStreamBuffer keptStream_;
    // BuildsContentAhead, made once for the reader of every frame.
    const ContentFilter buildsContentAhead_ = [this](const MessageHeader& header) {
        return BuildsContentAhead(header);
    };
    // The same for a header that holds a serial number.
    const EventFilter buildsEventAhead_ = [this](int messageType) {
        return BuildsContentAhead(static_cast<LY_MESSAGETYPE>(messageType), SelectDispatcher(messageType, true));
    };
    std::shared_ptr<OrderedQueueWorkItemStore<int, ReceivedPtr>> orderedStore_;
    std::shared_ptr<OrderedSingleItemStore<int, ReceivedPtr>> singleStore_;
    std::unique_ptr<SchedulingDispatcher<ReceivedPtr>> defaultDispatcher_;
    std::unique_ptr<SchedulingDispatcher<ReceivedPtr>> orderedDispatcher_;
    std::unique_ptr<SchedulingDispatcher<ReceivedPtr>> singleDispatcher_;
    std::unique_ptr<Dispatcher<ReceivedFrame>> deserializationDispatcher_;
    Registry pendingRequests_;
    // Completions taken out of the table and still running. Shared with
    // them: the last one may end the context, and this layer with it.
    const std::shared_ptr<std::atomic<int32_t>> completing_ = std::make_shared<std::atomic<int32_t>>(0);
    ComponentLogger logger_;
};

}  // namespace Lyra
