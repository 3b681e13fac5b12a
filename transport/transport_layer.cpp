#include "transport/transport_layer.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "environment/environment.h"
#include "environment/event.h"
#include "environment/thread.h"
#include "environment/thread_innermost.h"
#include "platform/platform.h"
#include "transport/server_incompatibility_exception.h"

namespace Lyra {
namespace {

// While a notification is delivered on this thread. A stop made from
// inside one must not wait for the others: they queue behind it.
struct DeliveryScope : ThreadInnermost<DeliveryScope> {};

bool DeliveringOnThisThread() noexcept { return DeliveryScope::Innermost() != nullptr; }

constexpr uint32_t kDeliveryPollMs = 5;

}  // namespace

TransportLayer::TransportLayer(ITransportOwner* owner)
    : owner_(owner),
      stateHandlers_(std::make_shared<ConnectionStateHandlerRegistry>()),
      replacedHandlers_(std::make_shared<ConnectionReplacedHandlerRegistry>()),
      deliveries_(std::make_shared<PendingDeliveries>()),
      logger_(owner, "TransportLayer") {}

// A stop made inside a delivery may have left a dispatcher and threads.
TransportLayer::~TransportLayer() {
    Close();
    JoinConnectionThreads(false);
    StopStateDispatcher();
}

int TransportLayer::RegisterConnectionStateChangedHandler(
    const std::shared_ptr<CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) {
    return stateHandlers_->Add(handler);
}

bool TransportLayer::UnregisterConnectionStateChangedHandler(int ticket) { return stateHandlers_->Remove(ticket); }

int TransportLayer::RegisterConnectionReplacedHandler(
    const std::shared_ptr<CallbackHandler<void(ConnectionNumber)>>& handler) {
    return replacedHandlers_->Add(handler);
}

bool TransportLayer::UnregisterConnectionReplacedHandler(int ticket) { return replacedHandlers_->Remove(ticket); }

int TransportLayer::RegisterConnectionsGoneHandler(
    const std::shared_ptr<CallbackHandler<void(ConnectionNumber)>>& handler) {
    return goneHandlers_.Add(handler);
}

bool TransportLayer::UnregisterConnectionsGoneHandler(int ticket) { return goneHandlers_.Remove(ticket); }

void TransportLayer::SetConnector(const std::shared_ptr<IConnector>& connector) {
    std::lock_guard lock(memberLock_);
    connector_ = connector;
}

void TransportLayer::SetDataReceivedHandler(const std::function<void(const BinaryStream&)>& handler) {
    SetNumberedDataReceivedHandler([handler](const BinaryStream& payload, ConnectionNumber) {
        if (handler) handler(payload);
    });
}

void TransportLayer::SetNumberedDataReceivedHandler(const NumberedDataHandler& handler) {
    auto stored = std::make_shared<const NumberedDataHandler>(handler);
    std::lock_guard lock(memberLock_);
    dataHandler_ = std::move(stored);
}

void TransportLayer::Start() {
    if (!CurrentConnector()) throw std::runtime_error("Connector not set.");
    Perform(Request::Start);
}

void TransportLayer::Shutdown() {
    try {
        Perform(Request::Stop);
    } catch (...) {
        // Never throws: it runs in the destructor too.
        logger_.LogCurrentException("Could not shut down: ");
    }
}

void TransportLayer::Close() {
    {
        std::lock_guard lock(lifecycleLock_);
        closed_ = true;
    }
    Shutdown();
}

// A call that finds another at work never waits for it: that one may be
// waiting for the very thread, which delivers state changes or runs the
// application's jobs. Only the last request made meanwhile is carried out,
// since each one undoes the one before.
void TransportLayer::Perform(Request request) {
    std::unique_lock lock(lifecycleLock_);
    if (request == Request::Start && closed_) return;
    pendingRequest_ = request;
    if (performing_) return;
    performing_ = true;
    std::exception_ptr failedStart;
    for (bool own = true; pendingRequest_; own = false) {
        const Request next = *std::exchange(pendingRequest_, std::nullopt);
        if (next == Request::Start && closed_) continue;
        lock.unlock();
        try {
            if (next == Request::Start) {
                StartRunning();
            } else {
                StopRunning();
            }
        } catch (...) {
            // Only a start fails; the caller hears of its own, and a start
            // requested meanwhile is reported here.
            if (own && request == Request::Start) {
                failedStart = std::current_exception();
            } else {
                logger_.LogCurrentException("Could not connect: ");
            }
        }
        lock.lock();
    }
    performing_ = false;
    lock.unlock();
    if (failedStart) std::rethrow_exception(failedStart);
}

void TransportLayer::StartRunning() {
    if (running_.load() != 0) return;
    // A connection thread that ended on a version mismatch.
    JoinConnectionThreads(false);
    const std::shared_ptr<StateDispatcher> states = TakeUpStateDispatcher();
    running_.store(1);
    try {
        StartConnectionThread(states);
    } catch (...) {
        running_.store(0);
        throw;
    }
}

void TransportLayer::StopRunning() {
    const bool wasRunning = running_.exchange(0) != 0;
    if (wasRunning) Log(LY_LOGLEVEL_INFO, "Shutting down Transport Layer...");
    try {
        CloseConnection();
        // Also after a version mismatch, which ended the thread by itself.
        JoinConnectionThreads(wasRunning);
        // Inside a delivery the changes queued behind it still need the
        // dispatcher, and it may be its own worker; the next stop from
        // elsewhere ends it.
        if (!DeliveringOnThisThread()) StopStateDispatcher();
    } catch (const std::runtime_error& error) {
        Log(LY_LOGLEVEL_ERROR, error.what());
        return;
    }
    if (wasRunning) Log(LY_LOGLEVEL_INFO, "Transport Layer shutdown completed!");
}

void TransportLayer::StartConnectionThread(const std::shared_ptr<StateDispatcher>& states) {
    Event started(true, false);
    auto thread = Thread::Create([this, states, &started] { ConnectionThreadMain(started, states); });
    {
        std::lock_guard lock(lifecycleLock_);
        connectionThread_ = thread;
    }
    started.Wait();
}

void TransportLayer::ConnectionThreadMain(Event& started, const std::shared_ptr<StateDispatcher>& states) {
    SetThreadName(Platform::CurrentThreadId(), "Connection Thread");
    started.Set();
    RunConnectionLoop(states);
}

void TransportLayer::RunConnectionLoop(const std::shared_ptr<StateDispatcher>& states) {
    Log(LY_LOGLEVEL_INFO, "Connecting...");
    ChangeState(states, LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    for (;;) {
        if (running_.load() == 0) {
            ChangeState(states, LY_CONNECTIONSTATE_DISCONNECTED);
            return;
        }
        try {
            TryToConnect();
        } catch (const capability::ServerIncompatibilityException& incompatible) {
            Log(LY_LOGLEVEL_ERROR, incompatible.what());
            StopOnVersionMismatch(states, incompatible.serverVersionTooLow ? LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW
                                                                           : LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH);
            return;
        } catch (const std::exception& error) {
            Log(LY_LOGLEVEL_ERROR, error.what());
        } catch (...) {
            Log(LY_LOGLEVEL_ERROR, "Unknown connection error!");
        }
        ConnectionNumber number = 0;
        std::shared_ptr<IConnection> connection = CurrentConnection(&number);
        if (!connection) {
            ChangeState(states, LY_CONNECTIONSTATE_TRYINGTOCONNECT);
            Platform::SleepMilliseconds(LY_RECONNECT_DELAY_MS);
            continue;
        }
        Log(LY_LOGLEVEL_INFO, "Connected!");
        if (state_.load() == LY_CONNECTIONSTATE_CONNECTED) {
            AnnounceReplacement(states, number);
        } else {
            ChangeState(states, LY_CONNECTIONSTATE_CONNECTED);
        }
        connection->RunReader();
        SetConnection(nullptr, 0);
        connection.reset();
        Log(LY_LOGLEVEL_INFO, "Disconnected!");
    }
}

// Nothing retries until the layer is started again, so the dispatcher goes
// now, once it has handed on the last change: with the direct-call model
// its worker delivers it first. A stop that took the layer over first
// stops it itself; whoever starts or stops the layer next joins this thread.
void TransportLayer::StopOnVersionMismatch(const std::shared_ptr<StateDispatcher>& states, LY_CONNECTIONSTATE state) {
    bool stopsHere = false;
    {
        // Under the lock, so that no start comes between: its connection
        // thread would change the state before this one, and could take
        // the dispatcher up again.
        std::lock_guard lock(lifecycleLock_);
        stopsHere = running_.exchange(0) != 0;
        ChangeState(states, state);
        if (stopsHere && stateDispatcher_ == states) stateDispatcher_.reset();
    }
    if (stopsHere) states->Stop();
}

void TransportLayer::TryToConnect() {
    std::lock_guard lock(connectionLock_);
    if (running_.load() == 0) return;
    const std::shared_ptr<IConnector> connector = CurrentConnector();
    std::shared_ptr<IConnection> connection;
    if (!connector->Connect(connection, owner_->GetAgentId()) || !connection) return;
    const ConnectionNumber number = lastConnection_.fetch_add(1) + 1;
    connection->SetDataReceivedHandler([this, number](const BinaryStream& payload) { ForwardData(payload, number); });
    if (!connection->Open()) return;
    SetConnection(std::move(connection), number);
}

// Posted, not awaited: the handlers tell the two connections apart by
// their numbers, so the new one is read at once.
void TransportLayer::AnnounceReplacement(const std::shared_ptr<StateDispatcher>& states, ConnectionNumber connection) {
    Notify(states, [handlers = replacedHandlers_, connection] {
        for (const auto& handler : handlers->GetHandlers()) handler->Invoke(connection);
    });
}

// Only the connection thread makes connections and changes the state, so
// with any state but connected the last connection made is gone.
void TransportLayer::ChangeState(const std::shared_ptr<StateDispatcher>& states, LY_CONNECTIONSTATE state) {
    if (state_.load() == state) return;
    state_.store(state);
    if (state != LY_CONNECTIONSTATE_CONNECTED) {
        const ConnectionNumber last = lastConnection_.load();
        for (const auto& handler : goneHandlers_.GetHandlers()) handler->Invoke(last);
    }
    Notify(states, [handlers = stateHandlers_, state] {
        for (const auto& handler : handlers->GetHandlers()) handler->Invoke(state);
    });
}

void TransportLayer::Notify(const std::shared_ptr<StateDispatcher>& states, Job delivery) {
    Job job = [deliveries = deliveries_, delivery = std::move(delivery)] {
        PendingDeliveries::Delivery done(*deliveries);
        DeliveryScope scope;
        delivery();
    };
    deliveries_->Add();
    bool posted = false;
    try {
        posted = states->Post(job);
    } catch (...) {
        logger_.LogCurrentException("Could not deliver a change of the connection: ");
    }
    if (!posted) deliveries_->Done();
}

std::shared_ptr<TransportLayer::StateDispatcher> TransportLayer::TakeUpStateDispatcher() {
    {
        std::lock_guard lock(lifecycleLock_);
        if (stateDispatcher_ && stateDispatcher_->IsRunning()) return stateDispatcher_;
    }
    auto made = std::make_shared<StateDispatcher>("Connection State Dispatcher", owner_->GetScheduler(),
                                                  [](const Job& job) { job(); });
    std::lock_guard lock(lifecycleLock_);
    stateDispatcher_ = made;
    return made;
}

bool TransportLayer::WaitForDeliveries() {
    // The application's jobs run only on threads of its own.
    const bool mayPump = !Environment::IsLibraryThread();
    const double deadline = Platform::PerformanceCounterMilliseconds() + kStateDeliveryWaitMs;
    for (;;) {
        if (mayPump) owner_->PumpScheduledJobs();
        if (deliveries_->WaitUntilNone(kDeliveryPollMs)) return true;
        if (Platform::PerformanceCounterMilliseconds() >= deadline) return false;
    }
}

void TransportLayer::StopStateDispatcher() {
    std::shared_ptr<StateDispatcher> dispatcher;
    {
        std::lock_guard lock(lifecycleLock_);
        dispatcher = std::exchange(stateDispatcher_, nullptr);
    }
    if (!dispatcher) return;
    // A delivery cannot wait for the ones queued behind it.
    const bool delivered = DeliveringOnThisThread() || WaitForDeliveries();
    // Hands every change still queued to the scheduler; the direct-call
    // model delivers them before the worker ends, any other once the
    // application runs the jobs.
    dispatcher->Stop();
    if (!delivered && !deliveries_->WaitUntilNone(0)) {
        Log(LY_LOGLEVEL_WARNING,
            "Connection state changes were not delivered in time; they reach the handlers when the scheduled jobs "
            "run.");
    }
}

// A thread that ended on a version mismatch stops its dispatcher itself and
// may be waiting for the very delivery this thread runs: inside a delivery
// it is left for a later call. The thread a stop has just ended waits for
// no delivery.
void TransportLayer::JoinConnectionThreads(bool stoppedHere) {
    std::vector<std::shared_ptr<Thread>> threads;
    std::shared_ptr<Thread> stopped;
    {
        std::lock_guard lock(lifecycleLock_);
        threads = std::exchange(unjoinedThreads_, {});
        std::shared_ptr<Thread> last = std::exchange(connectionThread_, nullptr);
        if (stoppedHere) {
            stopped = std::move(last);
        } else if (last) {
            threads.push_back(std::move(last));
        }
        if (DeliveringOnThisThread()) unjoinedThreads_ = std::exchange(threads, {});
    }
    threads.push_back(std::move(stopped));
    const std::shared_ptr<Thread> current = Thread::GetCurrentThread();
    for (const auto& thread : threads) {
        if (!thread) continue;
        if (thread == current) {
            thread->JoinLater();
        } else {
            thread->Join();
        }
    }
}

void TransportLayer::CloseConnection() {
    std::lock_guard lock(connectionLock_);
    if (const std::shared_ptr<IConnection> connection = CurrentConnection()) connection->Close();
}

bool TransportLayer::IsConnected() const {
    const std::shared_ptr<IConnection> connection = CurrentConnection();
    return connection && connection->IsOpen();
}

bool TransportLayer::Send(const BinaryStream& stream) { return SendNumbered(stream) != 0; }

ConnectionNumber TransportLayer::SendNumbered(const BinaryStream& stream) {
    ConnectionNumber number = 0;
    const std::shared_ptr<IConnection> connection = CurrentConnection(&number);
    return connection && connection->Send(stream) ? number : 0;
}

// Under the lock, so that the connection that becomes the current one
// meanwhile gets the latest value.
void TransportLayer::SetResponseAwaited(bool awaited) {
    std::lock_guard lock(memberLock_);
    responseAwaited_ = awaited;
    if (connection_) connection_->SetResponseAwaited(awaited);
}

std::shared_ptr<IConnection> TransportLayer::CurrentConnection(ConnectionNumber* number) const {
    std::lock_guard lock(memberLock_);
    if (number != nullptr) *number = connectionNumber_;
    return connection_;
}

void TransportLayer::SetConnection(std::shared_ptr<IConnection> connection, ConnectionNumber number) {
    std::shared_ptr<IConnection> previous;
    std::lock_guard lock(memberLock_);
    if (connection) connection->SetResponseAwaited(responseAwaited_);
    previous = std::exchange(connection_, std::move(connection));
    connectionNumber_ = number;
}

std::shared_ptr<IConnector> TransportLayer::CurrentConnector() const {
    std::lock_guard lock(memberLock_);
    return connector_;
}

void TransportLayer::ForwardData(const BinaryStream& payload, ConnectionNumber connection) const {
    std::shared_ptr<const NumberedDataHandler> handler;
    {
        std::lock_guard lock(memberLock_);
        handler = dataHandler_;
    }
    if (handler && *handler) (*handler)(payload, connection);
}

}  // namespace Lyra
