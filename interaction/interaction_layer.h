// A context's message traffic: requests wait under their ids for the
// engine's responses; received frames are rebuilt into messages and routed
// to the single (queries), ordered (serial numbers) or default dispatcher;
// handler and observer registrations follow the connection.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "context/dispatch/callback_registry.h"
#include "context/dispatch/ordered_queue_work_item_store.h"
#include "context/dispatch/scheduling_dispatcher.h"
#include "context/dispatch/single_item_store.h"
#include "environment/component_logger.h"
#include "interaction/interaction_owner.h"
#include "lyra/client.hpp"
#include "objects/binary_stream.h"
#include "objects/message.h"

namespace Lyra {

class AsyncData;
class PropertyBag;

class InteractionLayer final : public IInteractionLayer {
public:
    InteractionLayer(IInteractionOwner* owner, std::shared_ptr<ITransportLayer> transport);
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
    using MessagePtr = std::shared_ptr<Message>;
    // A received frame and the connection it came on.
    struct ReceivedFrame {
        BinaryStream bytes;
        uint64_t connection = 0;
    };
    using Registry = MessageHandlerRegistry;

    static int GetSerialNumber(const MessagePtr& message);

    // Requests and responses.
    bool SendRequestMessage(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body, int requestId);
    void FailPendingRequest(int requestId);
    void FailAllPendingRequests();
    void DeliverResponse(const MessageHeader& header, const lyInteractionObject* asyncData);

    // Receiving.
    void OnDataReceived(const BinaryStream& frame);
    void OnStreamReceived(const ReceivedFrame& frame);
    void RouteMessage(const MessagePtr& message);
    SchedulingDispatcher<MessagePtr>& SelectDispatcher(const Message& message);
    void HandleMessage(const MessagePtr& message);
    std::shared_ptr<AsyncData> BuildAsyncData(LY_MESSAGETYPE messageType,
                                              const std::shared_ptr<IInteractionObject>& body);
    void LogDropped(const char* what) noexcept;
    void DeliverMessage(LY_MESSAGETYPE messageType, const MessageHeader& header, const lyInteractionObject* asyncData);

    // Registrations.
    std::shared_ptr<Registry> GetOrCreateHandlerRegistry(LY_MESSAGETYPE messageType);
    void SendHandlerRegistration(LY_MESSAGETYPE messageType, const Registry::Handler& handler);
    void ExecuteRegistrationCommand(LY_COMMANDTYPE commandType, const std::string& targetProcessId);
    void ExecuteObserverCommand(LY_COMMANDTYPE commandType, const std::shared_ptr<PropertyBag>& observer);
    void OnRegistrationCompleted(const lyInteractionObject* asyncData);

    // The connection.
    void OnConnectionStateChanged(LY_CONNECTIONSTATE state);
    void OnConnected();
    void ForgetConnection();
    void OnConnectionRenewed();

    std::shared_ptr<IContext> SharedContext() const;

    std::atomic<int32_t> running_{1};
    IInteractionOwner* const owner_;
    const std::shared_ptr<ITransportLayer> transport_;
    int stateHandlerTicket_ = 0;
    int renewedHandlerTicket_ = 0;
    std::map<LY_MESSAGETYPE, std::shared_ptr<Registry>> messageHandlers_;
    std::map<int, LY_MESSAGETYPE> handlerMessageTypes_;
    std::mutex handlerLock_;
    std::map<std::string, std::shared_ptr<PropertyBag>> stateObservers_;
    std::mutex observerLock_;
    // Frames of a replaced connection are dropped instead of being routed
    // into stores that were reset for its successor.
    std::atomic<uint64_t> connection_{0};
    std::shared_ptr<OrderedQueueWorkItemStore<int, MessagePtr>> orderedStore_;
    std::shared_ptr<OrderedSingleItemStore<int, MessagePtr>> singleStore_;
    std::unique_ptr<SchedulingDispatcher<MessagePtr>> defaultDispatcher_;
    std::unique_ptr<SchedulingDispatcher<MessagePtr>> orderedDispatcher_;
    std::unique_ptr<SchedulingDispatcher<MessagePtr>> singleDispatcher_;
    std::unique_ptr<SchedulingDispatcher<ReceivedFrame>> deserializationDispatcher_;
    Registry pendingRequests_;
    ComponentLogger logger_;
};

}  // namespace Lyra
