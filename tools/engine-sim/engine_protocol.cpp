#include "tools/engine-sim/engine_protocol.h"

#include <algorithm>

#include "objects/named_properties.h"
#include "platform/platform.h"
#include "tools/engine-sim/paced_writer.h"
#include "transport/frame_writer.h"

namespace LyraSim {
namespace {

std::string TextOf(const std::shared_ptr<Lyra::IInteractionObject>& data, const char* name) {
    try {
        // Null data and a lookup that throws both give an empty string, so callers need no checks
        // of their own.
        return data ? Lyra::GetStringProperty(*data, name) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

struct EngineProtocol::Session {
    // Weak because the connection's frame handler holds the session; a strong pointer back would
    // keep both alive through each other.
    std::weak_ptr<SimConnection> connection;
    std::string clientId;
    // Numbers are taken and frames written in one order.
    std::mutex sendLock;
    // Queries have their own sequence: the client keeps only the newest
    // query, but delivers events and notifications strictly one number after
    // the other, so they must share theirs without gaps.
    int nextQuerySerial = 1;
    int nextOrderedSerial = 1;
    // "Id" of each message type's bodies, from 1.
    std::map<LY_MESSAGETYPE, int> nextId;
    // The interactors of the newest commit, which events go to.
    std::vector<CommittedInteractor> committedInteractors;
    // The state paths this connection observes (commands 4 and 5).
    std::mutex observedLock;
    std::set<std::string> observed;
};

EngineProtocol::EngineProtocol(EngineSimulator& engine, std::shared_ptr<Lyra::IContext> context, Observer observer)
    : engine_(engine), messages_(context), state_(context), observer_(std::move(observer)) {
    // Started in the constructor's body, when the members the thread uses have been initialized.
    sender_ = std::thread([this] { RunSender(); });
    engine_.SetConnectionObserver([this](const std::shared_ptr<SimConnection>& connection,
                                         const std::string& clientId) { OnConnection(connection, clientId); });
}

EngineProtocol::~EngineProtocol() {
    // The order matters: first no new sessions can appear, then the sender stops, then the frame
    // handlers, which capture this object, are removed.
    engine_.SetConnectionObserver({});
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the sender cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
        runQueued_.notify_all();
    }
    sender_.join();
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(mutex_);
        sessions = sessions_;
    }
    for (const auto& session : sessions) {
        if (const auto connection = session->connection.lock()) connection->SetFrameHandler({});
    }
}

void EngineProtocol::SetResult(int commandType, int result) {
    std::lock_guard lock(mutex_);
    results_[commandType] = result;
}

void EngineProtocol::Hold(int commandType, bool held) {
    std::lock_guard lock(mutex_);
    if (held) {
        held_.insert(commandType);
        return;
    }
    held_.erase(commandType);
    std::erase_if(heldRequests_, [&](const HeldRequest& request) {
        if (request.message.commandType != commandType) return false;
        Run answer;
        answer.session = request.session;
        answer.heldRequest = request.message;
        runs_.push_back(std::move(answer));
        return true;
    });
    runQueued_.notify_all();
}

void EngineProtocol::SetGreeting(const Greeting& greeting) {
    std::lock_guard lock(mutex_);
    greeting_ = greeting;
}

void EngineProtocol::SetInterval(uint32_t milliseconds) { intervalMs_ = milliseconds; }

void EngineProtocol::SetQueryContent(const QueryContent& content) {
    std::lock_guard lock(mutex_);
    queryContent_ = content;
}

std::shared_ptr<EngineProtocol::Session> EngineProtocol::Newest() const {
    std::lock_guard lock(mutex_);
    return sessions_.empty() ? nullptr : sessions_.back();
}

bool EngineProtocol::Send(LY_MESSAGETYPE messageType, uint32_t count) {
    const std::shared_ptr<Session> newest = Newest();
    if (newest && count != 0) Queue({.session = newest, .messageType = messageType, .count = count});
    return newest != nullptr;
}

bool EngineProtocol::Stream(uint32_t count, std::chrono::microseconds period) {
    const std::shared_ptr<Session> newest = Newest();
    if (newest && count != 0)
        Queue({.session = newest, .messageType = LY_MESSAGETYPE_EVENT, .count = count, .period = period});
    return newest != nullptr;
}

bool EngineProtocol::Drop() {
    const std::shared_ptr<Session> newest = Newest();
    if (newest) {
        Queue({.session = newest, .drop = true});
    }
    return newest != nullptr;
}

std::vector<EngineProtocol::Registration> EngineProtocol::Registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

// Under the simulator's lock, before the client can write anything.
void EngineProtocol::OnConnection(const std::shared_ptr<SimConnection>& connection, const std::string& clientId) {
    auto session = std::make_shared<Session>();
    session->connection = connection;
    session->clientId = clientId;
    // Installed before any greeting is queued, so a reply to the first frame finds its handler.
    // Capturing the session keeps it alive as long as the handler.
    connection->SetFrameHandler(
        [this, session](SimConnection& from, const Bytes& payload) { OnFrame(session, from, payload); });
    bool greetOnConnection = false;
    {
        std::lock_guard lock(mutex_);
        // Connections that are gone take their sessions with them.
        std::erase_if(sessions_, [](const auto& old) { return old->connection.expired(); });
        sessions_.push_back(session);
        // Noted under the lock but acted on after it, because Greet locks mutex_ itself.
        greetOnConnection = !greeting_.onRegistration;
    }
    if (observer_.connected) observer_.connected(clientId);
    if (greetOnConnection) Greet(session);
}

void EngineProtocol::OnFrame(const std::shared_ptr<Session>& session, SimConnection& connection, const Bytes& payload) {
    const std::optional<ClientMessage> message = messages_.Decode(payload);
    if (!message || message->messageType != LY_MESSAGETYPE_REQUEST) return;
    Request request{session->clientId, *message, payload.size(), ResultFor(message->commandType), 0, std::nullopt};
    if (message->commandType == LY_COMMANDTYPE_COMMITSNAPSHOT && message->data) {
        request.snapshot = ReadCommittedSnapshot(*message->data);
        std::lock_guard lock(session->sendLock);
        session->committedInteractors = request.snapshot->interactors;
    }
    if (request.result) {
        const Bytes response = Answer(*session, *message, *request.result);
        request.responseSize = response.size();
        connection.SendFrame(response);
    } else {
        std::lock_guard lock(mutex_);
        heldRequests_.push_back({session, *message});
    }
    const Registration registration{session->clientId, TextOf(message->data, "TargetProcessId"),
                                    TextOf(message->data, "AgentId")};
    bool greet = false;
    if (message->commandType == LY_COMMANDTYPE_REGISTERQUERYHANDLER) {
        std::lock_guard lock(mutex_);
        registrations_.push_back(registration);
        greet = greeting_.onRegistration;
    } else if (message->commandType == LY_COMMANDTYPE_UNREGISTERQUERYHANDLER) {
        std::lock_guard lock(mutex_);
        const auto same = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& known) {
            return known.targetProcessId == registration.targetProcessId && known.agentId == registration.agentId;
        });
        if (same != registrations_.end()) registrations_.erase(same);
    }
    if (observer_.request) observer_.request(request);
    if (greet) Greet(session);
    if (message->commandType == LY_COMMANDTYPE_SETSTATE && request.result == LY_RESULT_OK && message->data) {
        if (const auto path = state_.Write(*message->data)) AnnounceState(*path);
    }
}

// A read answers with the state bag of the path; every other request
// gets its own data back.
Bytes EngineProtocol::Answer(Session& session, const ClientMessage& message, int result) {
    const std::string path = TextOf(message.data, "StatePath");
    if (message.commandType == LY_COMMANDTYPE_GETSTATE && result == LY_RESULT_OK) {
        return messages_.Response(message.requestId, result, state_.Read(path).get(),
                                  LY_INTERACTIONOBJECTTYPE_STATEBAG);
    }
    // The path is recorded before the response is sent, so a change made after the client sees its
    // answer is already announced. As a set, it holds a path once however often it is registered.
    if (message.commandType == LY_COMMANDTYPE_REGISTERSTATEOBSERVER) {
        std::lock_guard lock(session.observedLock);
        session.observed.insert(path);
    } else if (message.commandType == LY_COMMANDTYPE_UNREGISTERSTATEOBSERVER) {
        std::lock_guard lock(session.observedLock);
        session.observed.erase(path);
    }
    // A commit is answered with its result alone, as the engine does; other
    // commands get a copy of their data back.
    const bool echo = message.commandType != LY_COMMANDTYPE_COMMITSNAPSHOT;
    return messages_.Response(message.requestId, result, echo ? message.data.get() : nullptr);
}

// One notification of the path's new state to each connection observing it.
void EngineProtocol::AnnounceState(const std::string& path) {
    std::vector<std::shared_ptr<Session>> sessions;
    {
        // Copied so that frames are sent without holding mutex_.
        std::lock_guard lock(mutex_);
        sessions = sessions_;
    }
    const auto state = state_.Read(path);
    for (const auto& session : sessions) {
        bool observes = false;
        {
            std::lock_guard lock(session->observedLock);
            // The matches are folded into one flag, so a session observing several paths that
            // concern this one still gets a single notification.
            for (const std::string& observed : session->observed) observes |= EngineState::Concerns(path, observed);
        }
        if (observes) SendOrdered(*session, [&](int serial) { return messages_.StateChanged(serial, state); });
    }
}

void EngineProtocol::SendOrdered(Session& session, const std::function<Bytes(int serialNumber)>& frame) {
    const auto connection = session.connection.lock();
    if (!connection) return;
    std::lock_guard lock(session.sendLock);
    // The number advances only when the frame was sent, so a failed send leaves no gap in the
    // sequence.
    if (connection->SendFrame(frame(session.nextOrderedSerial))) ++session.nextOrderedSerial;
}

std::optional<int> EngineProtocol::ResultFor(int commandType) const {
    std::lock_guard lock(mutex_);
    // Holding wins over a configured result, which applies again once the hold is lifted; a type
    // with neither is answered with OK.
    if (held_.count(commandType)) return std::nullopt;
    const auto found = results_.find(commandType);
    return found == results_.end() ? LY_RESULT_OK : found->second;
}

void EngineProtocol::Greet(const std::shared_ptr<Session>& session) {
    Greeting greeting;
    {
        std::lock_guard lock(mutex_);
        greeting = greeting_;
    }
    for (const auto& [messageType, count] :
         {std::pair{LY_MESSAGETYPE_QUERY, greeting.queries}, std::pair{LY_MESSAGETYPE_EVENT, greeting.events},
          std::pair{LY_MESSAGETYPE_NOTIFICATION, greeting.notifications}}) {
        if (count != 0) Queue({.session = session, .messageType = messageType, .count = count});
    }
}

void EngineProtocol::Queue(Run run) {
    std::lock_guard lock(mutex_);
    runs_.push_back(std::move(run));
    runQueued_.notify_all();
}

void EngineProtocol::RunSender() {
    for (;;) {
        Run run;
        {
            std::unique_lock lock(mutex_);
            runQueued_.wait(lock, [this] { return stopping_ || !runs_.empty(); });
            if (stopping_) return;
            run = runs_.front();
            runs_.pop_front();
        }
        const auto session = run.session.lock();
        if (!session) continue;
        if (run.period) {
            SendStream(*session, run.count, *run.period);
        } else if (run.heldRequest) {
            AnswerHeld(*session, *run.heldRequest);
        } else if (run.drop) {
            if (const auto connection = session->connection.lock()) connection->Drop();
        } else {
            SendRun(*session, run.messageType, run.count);
        }
    }
}

void EngineProtocol::AnswerHeld(Session& session, const ClientMessage& message) {
    const auto connection = session.connection.lock();
    const std::optional<int> result = ResultFor(message.commandType);
    if (!connection || !result) return;
    connection->SendFrame(Answer(session, message, *result));
}

void EngineProtocol::SendRun(Session& session, LY_MESSAGETYPE messageType, uint32_t count) {
    Sent sent{session.clientId, messageType, 0, 0};
    for (; sent.count < count; ++sent.count) {
        if (stopping_) break;
        const uint32_t intervalMs = intervalMs_;
        // The pause comes before every frame but the first, so 3 frames at 100 ms sleep twice, 200
        // ms in all. It is outside the send lock, so state notifications can go out meanwhile.
        if (intervalMs != 0 && sent.count != 0) Lyra::Platform::SleepMilliseconds(intervalMs);
        const auto connection = session.connection.lock();
        if (!connection) break;
        std::lock_guard lock(session.sendLock);
        int& serial = messageType == LY_MESSAGETYPE_QUERY ? session.nextQuerySerial : session.nextOrderedSerial;
        // The first use of a type starts its id at 1; later calls find the stored value and leave
        // it alone.
        int& id = session.nextId.try_emplace(messageType, 1).first->second;
        const Bytes frame = messages_.Unsolicited(messageType, serial, id, ContentFor(session, messageType, id));
        // Serial number and id advance only after a successful send, since both are references
        // into the session.
        if (!connection->SendFrame(frame)) break;
        ++serial;
        ++id;
        sent.frameSize = frame.size();
    }
    // Reported even when the run was cut short, with the frames actually sent: a connection lost
    // after 2 of 5 gives a count of 2.
    if (observer_.sent) observer_.sent(sent);
}

void EngineProtocol::SendStream(Session& session, uint32_t count, std::chrono::microseconds period) {
    Sent sent{session.clientId, LY_MESSAGETYPE_EVENT, 0, 0};
    const auto connection = session.connection.lock();
    if (connection) {
        // The numbers stay the stream's while it is written.
        std::lock_guard lock(session.sendLock);
        int& id = session.nextId.try_emplace(LY_MESSAGETYPE_EVENT, 1).first->second;
        std::vector<Bytes> frames;
        frames.reserve(count);
        for (uint32_t made = 0; made < count; ++made) {
            const int serial = session.nextOrderedSerial + static_cast<int>(made);
            const int eventId = id + static_cast<int>(made);
            const Bytes payload = messages_.Unsolicited(LY_MESSAGETYPE_EVENT, serial, eventId,
                                                        ContentFor(session, LY_MESSAGETYPE_EVENT, eventId));
            sent.frameSize = payload.size();
            frames.push_back(Lyra::BuildFrame(payload));
        }
        sent.count =
            WritePaced(count, period, [&](uint32_t index) { return !stopping_ && connection->SendRaw(frames[index]); });
        session.nextOrderedSerial += static_cast<int>(sent.count);
        id += static_cast<int>(sent.count);
    }
    if (observer_.sent) observer_.sent(sent);
}

// Called with the session's send lock held.
MessageContent EngineProtocol::ContentFor(const Session& session, LY_MESSAGETYPE messageType, int id) const {
    if (messageType == LY_MESSAGETYPE_QUERY) {
        QueryContent query;
        {
            std::lock_guard lock(mutex_);
            query = queryContent_;
        }
        return messages_.Query(query);
    }
    if (messageType != LY_MESSAGETYPE_EVENT) return {};
    const auto& targets = session.committedInteractors;
    if (targets.empty()) {
        CommittedInteractor none;
        none.id = "none";
        return messages_.Event(id, none);
    }
    // Events go round the interactors in turn, and ids start at 1, hence the subtraction: with
    // three targets, ids 1, 2, 3 and 4 pick indexes 0, 1, 2 and 0.
    return messages_.Event(id, targets[static_cast<size_t>(id - 1) % targets.size()]);
}

}  // namespace LyraSim
