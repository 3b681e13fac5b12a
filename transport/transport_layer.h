// The client end of a context's connection to the engine: a connection
// thread that obtains a connection through the connector, keeps it while
// the engine serves it, reconnects when it drops and reports the state.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "context/dispatch/callback_registry.h"
#include "context/dispatch/scheduling_dispatcher.h"
#include "environment/component_logger.h"
#include "environment/event.h"
#include "transport/connection.h"
#include "transport/internal_transport.h"
#include "transport/pending_deliveries.h"
#include "transport/transport_owner.h"

namespace Lyra {

class Thread;

inline constexpr uint32_t LY_RECONNECT_DELAY_MS = 500;
// How long a stop waits for the last state changes to reach the handlers.
inline constexpr uint32_t kStateDeliveryWaitMs = 1000;

using ConnectionReplacedHandlerRegistry = CallbackRegistry<void(ConnectionNumber)>;

// Start and Shutdown never hold a lock while they wait: a call that finds
// another one at work leaves its request to that one, so a state handler
// may enable or disable the connection while a stop waits for it.
class TransportLayer final : public IInternalTransport {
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
    // Called while another Start or Shutdown is at work, either returns at
    // once and leaves its request to that call.
    void Start() override;
    void Shutdown() override;
    void Close() override;
    bool IsConnected() const override;
    LY_CONNECTIONSTATE GetConnectionState() const override { return state_.load(); }
    void SetDataReceivedHandler(const std::function<void(const BinaryStream&)>& handler) override;
    bool Send(const BinaryStream& stream) override;
    void SetNumberedDataReceivedHandler(const NumberedDataHandler& handler) override;
    ConnectionNumber SendNumbered(const BinaryStream& stream) override;
    void SetResponseAwaited(bool awaited) override;
    int RegisterConnectionReplacedHandler(
        const std::shared_ptr<CallbackHandler<void(ConnectionNumber)>>& handler) override;
    bool UnregisterConnectionReplacedHandler(int ticket) override;
    int RegisterConnectionsGoneHandler(
        const std::shared_ptr<CallbackHandler<void(ConnectionNumber)>>& handler) override;
    bool UnregisterConnectionsGoneHandler(int ticket) override;

private:
    using Job = std::function<void()>;
    using StateDispatcher = SchedulingDispatcher<Job>;
    enum class Request { Start, Stop };

    // Carries out the request, and every request made meanwhile, unless
    // another call is at work already.
    void Perform(Request request);
    void StartRunning();
    void StopRunning();

    void StartConnectionThread(const std::shared_ptr<StateDispatcher>& states);
    void ConnectionThreadMain(Event& started, const std::shared_ptr<StateDispatcher>& states);
    void RunConnectionLoop(const std::shared_ptr<StateDispatcher>& states);
    void StopOnVersionMismatch(const std::shared_ptr<StateDispatcher>& states, LY_CONNECTIONSTATE state);
    void TryToConnect();
    void AnnounceReplacement(const std::shared_ptr<StateDispatcher>& states, ConnectionNumber connection);

    void ChangeState(const std::shared_ptr<StateDispatcher>& states, LY_CONNECTIONSTATE state);
    void Notify(const std::shared_ptr<StateDispatcher>& states, Job delivery);
    // The dispatcher a stop inside a delivery left running, or a new one.
    std::shared_ptr<StateDispatcher> TakeUpStateDispatcher();
    // Waits, bounded, for the notifications on their way; the calling
    // thread runs the application's queued jobs meanwhile when it may.
    bool WaitForDeliveries();
    void StopStateDispatcher();
    void JoinConnectionThreads(bool stoppedHere);
    void CloseConnection();

    std::shared_ptr<IConnection> CurrentConnection(ConnectionNumber* number = nullptr) const;
    void SetConnection(std::shared_ptr<IConnection> connection, ConnectionNumber number);
    std::shared_ptr<IConnector> CurrentConnector() const;
    void ForwardData(const BinaryStream& payload, ConnectionNumber connection) const;
    void Log(LY_LOGLEVEL level, const std::string& message) const { logger_.Log(level, message); }

    ITransportOwner* const owner_;
    std::atomic<LY_CONNECTIONSTATE> state_{LY_CONNECTIONSTATE_DISCONNECTED};
    const std::shared_ptr<ConnectionStateHandlerRegistry> stateHandlers_;
    const std::shared_ptr<ConnectionReplacedHandlerRegistry> replacedHandlers_;
    ConnectionReplacedHandlerRegistry goneHandlers_;
    std::atomic<int32_t> running_{0};
    // The number of the last connection made.
    std::atomic<ConnectionNumber> lastConnection_{0};
    // Guards the five members below; never held while connecting.
    mutable std::mutex memberLock_;
    std::shared_ptr<IConnection> connection_;
    ConnectionNumber connectionNumber_ = 0;
    // Handed to each connection as it becomes the current one.
    bool responseAwaited_ = false;
    std::shared_ptr<IConnector> connector_;
    std::shared_ptr<const NumberedDataHandler> dataHandler_;
    // Held for a whole connect attempt and for closing the connection.
    std::mutex connectionLock_;
    const std::shared_ptr<PendingDeliveries> deliveries_;

    // Guards the members below; held only to read or change them.
    std::mutex lifecycleLock_;
    // A Start or Shutdown is at work.
    bool performing_ = false;
    // The latest request made while one was at work; a later one replaces it.
    std::optional<Request> pendingRequest_;
    // Set by Close: later starts do nothing.
    bool closed_ = false;
    std::shared_ptr<Thread> connectionThread_;
    // Ended or ending threads that a delivery could not wait for.
    std::vector<std::shared_ptr<Thread>> unjoinedThreads_;
    // Stopped by the next stop that may wait for it; a stop inside a
    // delivery leaves it running for the deliveries queued behind.
    std::shared_ptr<StateDispatcher> stateDispatcher_;
    ComponentLogger logger_;
};

}  // namespace Lyra
