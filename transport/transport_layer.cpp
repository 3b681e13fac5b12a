#include "transport/transport_layer.h"

#include <stdexcept>
#include <utility>

#include "environment/environment.h"
#include "environment/event.h"
#include "environment/thread.h"
#include "platform/platform.h"
#include "transport/server_incompatibility_exception.h"

namespace Lyra {
namespace {

// How many notifications this thread is delivering right now. A stop made
// from inside one must not wait for the others: they queue behind it.
thread_local int t_runningDeliveries = 0;

struct DeliveryScope {
    DeliveryScope() noexcept { ++t_runningDeliveries; }
    ~DeliveryScope() { --t_runningDeliveries; }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};

constexpr uint32_t kDeliveryPollMs = 5;

}  // namespace

TransportLayer::TransportLayer(ITransportOwner* owner)
    : owner_(owner),
      stateHandlers_(std::make_shared<ConnectionStateHandlerRegistry>()),
      renewedHandlers_(std::make_shared<ConnectionRenewedHandlerRegistry>()),
      deliveries_(std::make_shared<PendingDeliveries>()),
      logger_(owner, "TransportLayer") {}

TransportLayer::~TransportLayer() { Shutdown(); }

int TransportLayer::RegisterConnectionStateChangedHandler(
    const std::shared_ptr<CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) {
    return stateHandlers_->Add(handler);
}

bool TransportLayer::UnregisterConnectionStateChangedHandler(int ticket) { return stateHandlers_->Remove(ticket); }

int TransportLayer::RegisterConnectionRenewedHandler(const std::shared_ptr<CallbackHandler<void()>>& handler) {
    return renewedHandlers_->Add(handler);
}

bool TransportLayer::UnregisterConnectionRenewedHandler(int ticket) { return renewedHandlers_->Remove(ticket); }

void TransportLayer::SetConnector(const std::shared_ptr<IConnector>& connector) {
    std::lock_guard lock(memberLock_);
    connector_ = connector;
}

void TransportLayer::SetDataReceivedHandler(const std::function<void(const BinaryStream&)>& handler) {
    auto stored = std::make_shared<const DataHandler>(handler);
    std::lock_guard lock(memberLock_);
    dataHandler_ = std::move(stored);
}

void TransportLayer::Start() {
    std::lock_guard lifecycle(lifecycleLock_);
    if (!CurrentConnector()) throw std::runtime_error("Connector not set.");
    if (running_.exchange(1) != 0) return;
    try {
        // A connection thread that ended on a version mismatch, and its dispatcher.
        JoinConnectionThread();
        StopStateDispatcher();
        stateDispatcher_ = std::make_shared<SchedulingDispatcher<Job>>(
            "Connection State Dispatcher", owner_->GetScheduler(), [](const Job& job) { job(); });
        StartConnectionThread();
    } catch (...) {
        running_.store(0);
        StopStateDispatcher();
        throw;
    }
}

void TransportLayer::StartConnectionThread() {
    Event started(true, false);
    connectionThread_ = Thread::Create([this, &started] { ConnectionThreadMain(started); });
    started.Wait();
}

void TransportLayer::ConnectionThreadMain(Event& started) {
    SetThreadName(Platform::CurrentThreadId(), "Connection Thread");
    started.Set();
    RunConnectionLoop();
}

void TransportLayer::RunConnectionLoop() {
    Log(LY_LOGLEVEL_INFO, "Connecting...");
    ChangeState(LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    for (;;) {
        if (running_.load() == 0) {
            ChangeState(LY_CONNECTIONSTATE_DISCONNECTED);
            return;
        }
        try {
            TryToConnect();
        } catch (const capability::ServerIncompatibilityException& incompatible) {
            Log(LY_LOGLEVEL_ERROR, incompatible.what());
            running_.store(0);
            ChangeState(incompatible.serverVersionTooLow ? LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW
                                                         : LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH);
            return;
        } catch (const std::exception& error) {
            Log(LY_LOGLEVEL_ERROR, error.what());
        } catch (...) {
            Log(LY_LOGLEVEL_ERROR, "Unknown connection error!");
        }
        std::shared_ptr<IConnection> connection = CurrentConnection();
        if (!connection) {
            ChangeState(LY_CONNECTIONSTATE_TRYINGTOCONNECT);
            Platform::SleepMilliseconds(LY_RECONNECT_DELAY_MS);
            continue;
        }
        Log(LY_LOGLEVEL_INFO, "Connected!");
        if (state_.load() == LY_CONNECTIONSTATE_CONNECTED) {
            AnnounceRenewal();
        } else {
            ChangeState(LY_CONNECTIONSTATE_CONNECTED);
        }
        connection->RunReader();
        SetConnection(nullptr);
        connection.reset();
        Log(LY_LOGLEVEL_INFO, "Disconnected!");
    }
}

void TransportLayer::TryToConnect() {
    std::lock_guard lock(connectionLock_);
    if (running_.load() == 0) return;
    const std::shared_ptr<IConnector> connector = CurrentConnector();
    std::shared_ptr<IConnection> connection;
    if (!connector->Connect(connection, owner_->GetAgentId()) || !connection) return;
    connection->SetDataReceivedHandler([this](const BinaryStream& payload) { ForwardData(payload); });
    if (!connection->Open()) return;
    SetConnection(std::move(connection));
}

// The old connection's reader has returned, so its frames have all been
// handed on; the new one's are read only once the handlers have run.
void TransportLayer::AnnounceRenewal() {
    Notify([handlers = renewedHandlers_] {
        for (const auto& handler : handlers->GetHandlers()) handler->Invoke();
    });
    while (running_.load() != 0 && !deliveries_->WaitUntilNone(kDeliveryPollMs)) {
    }
}

void TransportLayer::ChangeState(LY_CONNECTIONSTATE state) {
    if (state_.load() == state) return;
    state_.store(state);
    Notify([handlers = stateHandlers_, state] {
        for (const auto& handler : handlers->GetHandlers()) handler->Invoke(state);
    });
}

void TransportLayer::Notify(Job delivery) {
    const std::shared_ptr<SchedulingDispatcher<Job>> dispatcher = stateDispatcher_;
    if (!dispatcher) return;
    Job job = [deliveries = deliveries_, delivery = std::move(delivery)] {
        PendingDeliveries::Delivery done(*deliveries);
        DeliveryScope scope;
        delivery();
    };
    deliveries_->Add();
    bool posted = false;
    try {
        posted = dispatcher->Post(job);
    } catch (...) {
    }
    if (!posted) deliveries_->Done();
}

void TransportLayer::WaitForDeliveries() {
    // The application's jobs run only on threads of its own.
    const bool mayPump = !Environment::IsLibraryThread();
    const double deadline = Platform::PerformanceCounterMilliseconds() + LY_STATE_DELIVERY_WAIT_MS;
    for (;;) {
        if (mayPump) owner_->PumpScheduledJobs();
        if (deliveries_->WaitUntilNone(kDeliveryPollMs)) return;
        if (Platform::PerformanceCounterMilliseconds() >= deadline) {
            Log(LY_LOGLEVEL_WARNING, "Connection state changes were not delivered in time; stopping without them.");
            return;
        }
    }
}

void TransportLayer::StopStateDispatcher() {
    // Taken first: a handler run by the wait may start this layer anew.
    std::shared_ptr<SchedulingDispatcher<Job>> dispatcher = std::exchange(stateDispatcher_, nullptr);
    if (t_runningDeliveries > 0) {
        // Called by a handler: the other deliveries queue behind this one,
        // and this may be the worker itself, which cannot join itself. The
        // next stop from elsewhere ends it.
        if (dispatcher) retiredDispatchers_.push_back(std::move(dispatcher));
        return;
    }
    for (const auto& retired : std::exchange(retiredDispatchers_, {})) retired->Stop();
    if (!dispatcher) return;
    WaitForDeliveries();
    dispatcher->Stop();
}

void TransportLayer::JoinConnectionThread() {
    const std::shared_ptr<Thread> thread = std::exchange(connectionThread_, nullptr);
    // A thread cannot join itself.
    if (!thread || Thread::GetCurrentThread() == thread) return;
    thread->Join();
}

void TransportLayer::CloseConnection() {
    std::lock_guard lock(connectionLock_);
    if (const std::shared_ptr<IConnection> connection = CurrentConnection()) connection->Close();
}

void TransportLayer::Shutdown() {
    try {
        std::lock_guard lifecycle(lifecycleLock_);
        const bool wasRunning = running_.exchange(0) != 0;
        if (wasRunning) Log(LY_LOGLEVEL_INFO, "Shutting down Transport Layer...");
        try {
            CloseConnection();
            // Also after a version mismatch, which ended the thread by itself.
            JoinConnectionThread();
            StopStateDispatcher();
        } catch (const std::runtime_error& error) {
            Log(LY_LOGLEVEL_ERROR, error.what());
            return;
        }
        if (wasRunning) Log(LY_LOGLEVEL_INFO, "Transport Layer shutdown completed!");
    } catch (...) {
        // Never throws: it runs in the destructor too.
    }
}

bool TransportLayer::IsConnected() const {
    const std::shared_ptr<IConnection> connection = CurrentConnection();
    return connection && connection->IsOpen();
}

bool TransportLayer::Send(const BinaryStream& stream) {
    const std::shared_ptr<IConnection> connection = CurrentConnection();
    return connection && connection->Send(stream);
}

std::shared_ptr<IConnection> TransportLayer::CurrentConnection() const {
    std::lock_guard lock(memberLock_);
    return connection_;
}

void TransportLayer::SetConnection(std::shared_ptr<IConnection> connection) {
    std::shared_ptr<IConnection> previous;
    std::lock_guard lock(memberLock_);
    previous = std::exchange(connection_, std::move(connection));
}

std::shared_ptr<IConnector> TransportLayer::CurrentConnector() const {
    std::lock_guard lock(memberLock_);
    return connector_;
}

void TransportLayer::ForwardData(const BinaryStream& payload) const {
    std::shared_ptr<const DataHandler> handler;
    {
        std::lock_guard lock(memberLock_);
        handler = dataHandler_;
    }
    if (handler && *handler) (*handler)(payload);
}

}  // namespace Lyra
