// A stand-in for the gaze engine: serves the connector pipe of this
// process's session and, for every "CONNECT", a fresh pair of message
// pipes. Tests steer its replies and its connections; it records what the
// client sent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tools/engine-sim/connector_request.h"
#include "tools/engine-sim/sim_connection.h"

namespace Lyra::Platform {
class PipeListener;
}

namespace LyraSim {

// How the connector pipe answers one kind of request.
struct Reply {
    enum class Kind {
        Text,          // one String payload in one frame
        Raw,           // these bytes as they are
        Close,         // no answer: the exchange is closed
        Hold,          // no answer: the exchange stays open until the client leaves
        MessagePipes,  // "CONNECT" only: fresh message pipes, their base name as Text
    };
    Kind kind = Kind::Close;
    std::string text;
    Bytes raw;
    // How long the engine takes before it answers. A late answer's exchange
    // ends only once the client has left: the client may have stopped
    // waiting for it, and whoever waits for the exchanges to end then knows
    // that it is gone.
    uint32_t delayMs = 0;

    static Reply WithText(std::string text, uint32_t delayMs = 0) { return {Kind::Text, std::move(text), {}, delayMs}; }
    static Reply WithRaw(Bytes raw) { return {Kind::Raw, {}, std::move(raw), 0}; }
    static Reply Closed() { return {Kind::Close, {}, {}, 0}; }
    static Reply Held() { return {Kind::Hold, {}, {}, 0}; }
    static Reply NewMessagePipes() { return {Kind::MessagePipes, {}, {}, 0}; }
};

class EngineSimulator {
public:
    // Answers version 1, minor version 3 and "CONNECT" with message pipes.
    EngineSimulator();
    ~EngineSimulator();
    EngineSimulator(const EngineSimulator&) = delete;
    EngineSimulator& operator=(const EngineSimulator&) = delete;

    // Serves the connector pipe; false when it cannot be served.
    bool Start();
    // Stops serving and drops every connection, as a killed engine does.
    void Stop();

    // For "GET_VERSION", "GET_MINORVERSION" or "CONNECT"; any other query
    // is closed unanswered.
    void SetReply(const std::string& query, Reply reply);

    // Told of every connection as it is made, before the client can open
    // it, with the "CLIENT_ID" of its "CONNECT". Runs under the simulator's
    // lock: it must not call the simulator.
    using ConnectionObserver =
        std::function<void(const std::shared_ptr<SimConnection>& connection, const std::string& clientId)>;
    void SetConnectionObserver(ConnectionObserver observer);

    std::vector<ConnectorRequest> Requests() const;
    size_t CountRequests(const std::string& query) const;
    bool WaitForRequests(const std::string& query, size_t count, uint32_t timeoutMs);
    // Waits until no exchange on the connector pipe is in progress.
    bool WaitForExchangesToEnd(uint32_t timeoutMs);

    // The connections in the order they were made; waits for the index-th
    // (from 0) to be opened by the client.
    std::shared_ptr<SimConnection> WaitForConnection(size_t index, uint32_t timeoutMs);
    size_t ConnectionCount() const;

private:
    void AcceptExchanges();
    void ServeExchange(Lyra::Platform::PipeHandle pipe);
    std::optional<Bytes> AnswerTo(const Bytes& request, Reply& reply, size_t& index);
    // served: the index of the exchange's request, when it was read.
    void Forget(Lyra::Platform::PipeHandle pipe, std::optional<size_t> served);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Reply> replies_;
    std::vector<ConnectorRequest> requests_;
    std::vector<std::shared_ptr<SimConnection>> connections_;
    ConnectionObserver connectionObserver_;
    // Exchanges in progress, cancelled by Stop.
    std::set<Lyra::Platform::PipeHandle> exchanges_;
    struct Exchange {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Exchange> exchangeThreads_;
    std::unique_ptr<Lyra::Platform::PipeListener> listener_;
    std::atomic<bool> serving_{false};
    std::thread acceptor_;
    uint32_t nextPipeNumber_ = 1;
};

}  // namespace LyraSim
