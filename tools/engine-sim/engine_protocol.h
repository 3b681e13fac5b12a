// The engine's behaviour on the message pipes: it answers every request,
// remembers the query handlers that register, keeps a state tree that
// clients read and write, and sends queries, events and notifications that
// each connection numbers from 1; a written state is announced to every
// connection that observes it.
#pragma once

#include <atomic>
#include <chrono>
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

#include "tools/engine-sim/engine_messages.h"
#include "tools/engine-sim/engine_simulator.h"
#include "tools/engine-sim/engine_state.h"

namespace LyraSim {

class EngineProtocol {
public:
    // One request as the engine saw and answered it.
    struct Request {
        std::string clientId;
        ClientMessage message;
        size_t frameSize = 0;
        // Nothing when the command type is held.
        std::optional<int> result;
        size_t responseSize = 0;
        // What a commit (command 6) carried.
        std::optional<CommittedSnapshot> snapshot;
    };
    // A query handler that registered (command 11).
    struct Registration {
        std::string clientId;
        std::string targetProcessId;
        std::string agentId;
    };
    // The end of one run of messages sent to a client.
    struct Sent {
        std::string clientId;
        LY_MESSAGETYPE messageType = LY_MESSAGETYPE_EVENT;
        uint32_t count = 0;
        size_t frameSize = 0;
    };
    // Called on the connection's reader thread and the sender thread.
    struct Observer {
        std::function<void(const std::string& clientId)> connected;
        std::function<void(const Request&)> request;
        std::function<void(const Sent&)> sent;
    };
    // What is sent to a connection, unasked, once it is open or once a
    // query handler registers on it.
    struct Greeting {
        bool onRegistration = true;
        uint32_t queries = 0;
        uint32_t events = 0;
        uint32_t notifications = 0;
    };

    // Handles every connection that the engine makes from now on. The
    // context builds the messages and must outlive this.
    EngineProtocol(EngineSimulator& engine, std::shared_ptr<Lyra::IContext> context, Observer observer);
    // Stops sending and lets go of every connection.
    ~EngineProtocol();
    EngineProtocol(const EngineProtocol&) = delete;
    EngineProtocol& operator=(const EngineProtocol&) = delete;

    // The "Result" that answers a command type; 2 unless set.
    void SetResult(int commandType, int result);
    // A held command type is not answered, as by an engine that hangs, until
    // it is answered again: the requests held meanwhile are then answered
    // in the order they came, each behind what is queued for its connection.
    void Hold(int commandType, bool held);
    void SetGreeting(const Greeting& greeting);
    // Pause between two messages of one run; 0 sends as fast as the pipe takes them.
    void SetInterval(uint32_t milliseconds);
    // What every query asks about. Events go to the interactors of the
    // connection's newest committed snapshot in turn ("none" before one).
    void SetQueryContent(const QueryContent& content);

    // Sends count messages of that type to the newest connection, on the
    // sender thread; false when there is no connection.
    bool Send(LY_MESSAGETYPE messageType, uint32_t count);
    // Sends count events to the newest connection as a gaze stream comes:
    // every frame is made first, then they are written one a period (as
    // fast as the pipe takes them for 0), so that what the client spends is
    // not hidden behind the making. False when there is no connection.
    bool Stream(uint32_t count, std::chrono::microseconds period);
    // Ends the newest connection once what is queued for it is sent, as an
    // engine that loses a client does; false when there is no connection.
    bool Drop();

    std::vector<Registration> Registrations() const;

private:
    struct Session;

    void OnConnection(const std::shared_ptr<SimConnection>& connection, const std::string& clientId);
    void OnFrame(const std::shared_ptr<Session>& session, SimConnection& connection, const Bytes& payload);
    // The response to a request, after what it asks of the state is done.
    Bytes Answer(Session& session, const ClientMessage& message, int result);
    void AnnounceState(const std::string& path);
    void SendOrdered(Session& session, const std::function<Bytes(int serialNumber)>& frame);
    std::optional<int> ResultFor(int commandType) const;
    void Greet(const std::shared_ptr<Session>& session);
    struct Run;
    std::shared_ptr<Session> Newest() const;
    void Queue(Run run);
    void SendRun(Session& session, LY_MESSAGETYPE messageType, uint32_t count);
    void SendStream(Session& session, uint32_t count, std::chrono::microseconds period);
    void AnswerHeld(Session& session, const ClientMessage& message);
    MessageContent ContentFor(const Session& session, LY_MESSAGETYPE messageType, int id) const;
    void RunSender();

    EngineSimulator& engine_;
    const EngineMessages messages_;
    EngineState state_;
    const Observer observer_;

    mutable std::mutex mutex_;
    std::map<int, int> results_;
    std::set<int> held_;
    Greeting greeting_;
    std::atomic<uint32_t> intervalMs_{0};
    QueryContent queryContent_;
    std::vector<Registration> registrations_;
    std::vector<std::shared_ptr<Session>> sessions_;

    // Messages to send, or else a held request to answer, or else the end
    // of the connection.
    struct Run {
        std::weak_ptr<Session> session;
        LY_MESSAGETYPE messageType = LY_MESSAGETYPE_EVENT;
        uint32_t count = 0;
        // Set for a stream of events made beforehand.
        std::optional<std::chrono::microseconds> period{};
        std::optional<ClientMessage> heldRequest{};
        bool drop = false;
    };
    struct HeldRequest {
        std::weak_ptr<Session> session;
        ClientMessage message;
    };
    std::vector<HeldRequest> heldRequests_;
    std::condition_variable runQueued_;
    std::deque<Run> runs_;
    std::atomic<bool> stopping_{false};
    std::thread sender_;
};

}  // namespace LyraSim
