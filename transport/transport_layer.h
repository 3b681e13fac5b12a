// The client end of a context's connection to the engine: a connection
// thread that obtains a connection through the connector, keeps it while
// the engine serves it, reconnects when it drops and reports the state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "context/dispatch/callback_registry.h"
#include "context/dispatch/scheduling_dispatcher.h"
#include "environment/component_logger.h"
#include "lyra/client.hpp"
#include "transport/connection.h"
#include "transport/pending_deliveries.h"
#include "transport/transport_owner.h"

namespace Lyra {

class Thread;

inline constexpr uint32_t LY_RECONNECT_DELAY_MS = 500;
// How long a stop waits for the last state changes to reach the handlers.
inline constexpr uint32_t LY_STATE_DELIVERY_WAIT_MS = 1000;

using ConnectionRenewedHandlerRegistry = CallbackRegistry<void()>;

class TransportLayer final : public ITransportLayer {
public:
    explicit TransportLayer(ITransportOwner* owner);
    ~TransportLayer() override;
    TransportLayer(const TransportLayer&) = delete;
    TransportLayer& operator=(const TransportLayer&) = delete;

    int RegisterConnectionStateChangedHandler(
        const std::shared_ptr<CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) override;
    bool UnregisterConnectionStateChangedHandler(int ticket) override;
    void SetConnector(const std::shared_ptr<IConnector>& connector) override;
    // Throws std::runtime_error "Connector not set." without a connector,
    // and what starting a thread throws; the layer then stays stopped.
    void Start() override;
    void Shutdown() override;
    bool IsConnected() const override;
    LY_CONNECTIONSTATE GetConnectionState() const override { return state_.load(); }
    void SetDataReceivedHandler(const std::function<void(const BinaryStream&)>& handler) override;
    bool Send(const BinaryStream& stream) override;
    int RegisterConnectionRenewedHandler(const std::shared_ptr<CallbackHandler<void()>>& handler) override;
    bool UnregisterConnectionRenewedHandler(int ticket) override;

private:
    using Job = std::function<void()>;
    using DataHandler = std::function<void(const BinaryStream&)>;

    void StartConnectionThread();
    void ConnectionThreadMain(Event& started);
    void RunConnectionLoop();
    void TryToConnect();
    void AnnounceRenewal();

    void ChangeState(LY_CONNECTIONSTATE state);
    void Notify(Job delivery);
    // Waits, bounded, for the notifications on their way; the calling
    // thread runs the application's queued jobs meanwhile when it may.
    void WaitForDeliveries();
    void StopStateDispatcher();
    void JoinConnectionThread();
    void CloseConnection();

    std::shared_ptr<IConnection> CurrentConnection() const;
    void SetConnection(std::shared_ptr<IConnection> connection);
    std::shared_ptr<IConnector> CurrentConnector() const;
    void ForwardData(const BinaryStream& payload) const;
    void Log(LY_LOGLEVEL level, const std::string& message) const { logger_.Log(level, message); }

    ITransportOwner* const owner_;
    std::atomic<LY_CONNECTIONSTATE> state_{LY_CONNECTIONSTATE_DISCONNECTED};
    const std::shared_ptr<ConnectionStateHandlerRegistry> stateHandlers_;
    const std::shared_ptr<ConnectionRenewedHandlerRegistry> renewedHandlers_;
    std::shared_ptr<Thread> connectionThread_;
    std::atomic<int32_t> running_{0};
    // Guards the three members below; never held while connecting.
    mutable std::mutex memberLock_;
    std::shared_ptr<IConnection> connection_;
    std::shared_ptr<IConnector> connector_;
    std::shared_ptr<const DataHandler> dataHandler_;
    // Held for a whole connect attempt and for closing the connection.
    std::mutex connectionLock_;
    // Serialises Start and Shutdown. Recursive, because a handler run by the
    // wait for deliveries may start or stop this layer again.
    std::recursive_mutex lifecycleLock_;
    const std::shared_ptr<PendingDeliveries> deliveries_;
    // Written only while no connection thread runs.
    std::shared_ptr<SchedulingDispatcher<Job>> stateDispatcher_;
    // Dispatchers a handler stopped, still to be joined.
    std::vector<std::shared_ptr<SchedulingDispatcher<Job>>> retiredDispatchers_;
    ComponentLogger logger_;
};

}  // namespace Lyra
