#include "tools/engine-sim/engine_simulator.h"

#include <chrono>
#include <span>

#include "objects/binary_stream.h"
#include "tools/engine-sim/sim_pipes.h"
#include "transport/connector_pipe.h"
#include "transport/frame_splitter.h"
#include "transport/frame_writer.h"

namespace LyraSim {
namespace {

using Lyra::Platform::PipeHandle;

Bytes TextPayload(const std::string& text) {
    Lyra::BinaryStream stream;
    stream.WriteString(text);
    return *stream.buffer;
}

// One request frame, or nothing when the client left first.
std::optional<Bytes> ReadRequest(PipeHandle pipe) {
    // Lives across the reads, so a frame that arrives in pieces is put together before the loop
    // ends.
    Lyra::FrameSplitter splitter;
    std::vector<Lyra::FramePayload> frames;
    std::vector<uint8_t> buffer(4096);
    while (frames.empty()) {
        uint32_t count = 0;
        // A message longer than the buffer makes the read fail with "more data", yet its bytes
        // count: 5000 bytes come as 4096 and then 904.
        if (!Lyra::Platform::ReadPipe(pipe, buffer.data(), static_cast<uint32_t>(buffer.size()), &count) &&
            Lyra::Platform::LastError() != Lyra::Platform::kErrorMoreData) {
            return std::nullopt;
        }
        if (splitter.Feed(std::span<const uint8_t>(buffer.data(), count), frames) != Lyra::FrameSplitter::Result::Ok) {
            return std::nullopt;
        }
    }
    return std::move(frames.front());
}

// Discards whatever still arrives; the loop ends when a read fails, as when the client closes its
// end or Stop cancels the pipe's I/O.
void WaitUntilClientLeaves(PipeHandle pipe) {
    uint8_t byte = 0;
    uint32_t count = 0;
    while (Lyra::Platform::ReadPipe(pipe, &byte, 1, &count)) {
    }
}

}  // namespace

EngineSimulator::EngineSimulator() {
    replies_["GET_VERSION"] = Reply::WithText("1");
    replies_["GET_MINORVERSION"] = Reply::WithText("3");
    replies_["CONNECT"] = Reply::NewMessagePipes();
}

EngineSimulator::~EngineSimulator() { Stop(); }

bool EngineSimulator::Start() {
    // Assigning a new thread to acceptor_ while the old one is still joinable would terminate the
    // process.
    Stop();
    listener_ = Lyra::Platform::PipeListener::Listen(Lyra::ConnectorPipeName());
    if (!listener_) return false;
    // Must be set before the thread starts, whose loop ends as soon as it reads false.
    serving_ = true;
    acceptor_ = std::thread([this] { AcceptExchanges(); });
    return true;
}

void EngineSimulator::Stop() {
    serving_ = false;
    // The acceptor notices the flag after its current accept slice at the latest; once it is
    // joined, nobody else uses listener_ or adds exchanges.
    if (acceptor_.joinable()) acceptor_.join();
    listener_.reset();
    std::vector<Exchange> threads;
    std::vector<std::shared_ptr<SimConnection>> connections;
    {
        std::lock_guard lock(mutex_);
        // Every pipe in this set is still open, because an exchange takes its pipe out before
        // closing it.
        for (PipeHandle pipe : exchanges_) Lyra::Platform::CancelPipeIo(pipe);
        threads.swap(exchangeThreads_);
        connections = connections_;
    }
    // Joined without the lock, since an exchange needs the lock in Forget before it can finish.
    for (Exchange& exchange : threads) exchange.thread.join();
    for (const auto& connection : connections) connection->Drop();
}

void EngineSimulator::SetReply(const std::string& query, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[query] = std::move(reply);
}

void EngineSimulator::SetConnectionObserver(ConnectionObserver observer) {
    std::lock_guard lock(mutex_);
    connectionObserver_ = std::move(observer);
}

std::vector<ConnectorRequest> EngineSimulator::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t EngineSimulator::CountRequests(const std::string& query) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const ConnectorRequest& request : requests_) count += request.query == query ? 1 : 0;
    return count;
}

bool EngineSimulator::WaitForRequests(const std::string& query, size_t count, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Counts the whole log, including requests from before the call: with two already logged,
    // waiting for 2 returns at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t seen = 0;
        for (const ConnectorRequest& request : requests_) seen += request.query == query ? 1 : 0;
        return seen >= count;
    });
}

bool EngineSimulator::WaitForExchangesToEnd(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return exchanges_.empty(); });
}

std::shared_ptr<SimConnection> EngineSimulator::WaitForConnection(size_t index, uint32_t timeoutMs) {
    // One deadline covers both waits: if the connection takes 300 of 1000 ms to appear, 700 are
    // left for the client to open it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::shared_ptr<SimConnection> connection;
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, deadline, [&] { return connections_.size() > index; })) return nullptr;
        connection = connections_[index];
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left can be negative here; without the clamp, the unsigned cast would turn it into
    // a very long wait.
    return connection->WaitUntilOpen(static_cast<uint32_t>(std::max<int64_t>(0, left.count()))) ? connection : nullptr;
}

size_t EngineSimulator::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

void EngineSimulator::AcceptExchanges() {
    while (serving_) {
        // Accepting in slices lets the loop look at serving_ again even when no client comes.
        const PipeHandle pipe = listener_->Accept(kAcceptSliceMs);
        if (pipe == PipeHandle::None) continue;
        std::lock_guard lock(mutex_);
        // Finished exchanges are joined as new ones come, so a long run keeps no dead threads.
        std::erase_if(exchangeThreads_, [](Exchange& exchange) {
            // The flag is set after the thread's last use of the mutex, so joining with the lock
            // held cannot deadlock.
            if (!*exchange.finished) return false;
            exchange.thread.join();
            return true;
        });
        // The lock is held until the thread is stored too, so the exchange cannot reach Forget
        // before its pipe is in the set.
        exchanges_.insert(pipe);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        exchangeThreads_.push_back({std::thread([this, pipe, finished] {
                                        ServeExchange(pipe);
                                        *finished = true;
                                    }),
                                    finished});
    }
}

void EngineSimulator::ServeExchange(PipeHandle pipe) {
    std::optional<size_t> served;
    if (std::optional<Bytes> request = ReadRequest(pipe)) {
        Reply reply;
        served.emplace();
        const std::optional<Bytes> answer = AnswerTo(*request, reply, *served);
        if (answer) {
            Lyra::Platform::SleepMilliseconds(reply.delayMs);
            Lyra::Platform::WritePipe(pipe, answer->data(), static_cast<uint32_t>(answer->size()));
            if (reply.delayMs != 0) WaitUntilClientLeaves(pipe);
        } else if (reply.kind == Reply::Kind::Hold) {
            WaitUntilClientLeaves(pipe);
        }
    }
    Forget(pipe, served);
    Lyra::Platform::ClosePipe(pipe);
}

// Records the request, at index, and makes the bytes of its answer; nothing
// for an exchange that gets none.
std::optional<Bytes> EngineSimulator::AnswerTo(const Bytes& request, Reply& reply, size_t& index) {
    const std::string query = QueryOf(request);
    std::unique_lock lock(mutex_);
    index = requests_.size();
    requests_.push_back({query, request, Lyra::Platform::PerformanceCounterMilliseconds()});
    changed_.notify_all();
    const auto found = replies_.find(query);
    reply = found == replies_.end() ? Reply::Closed() : found->second;
    switch (reply.kind) {
        case Reply::Kind::Text:
            return Lyra::BuildFrame(TextPayload(reply.text));
        case Reply::Kind::Raw:
            return reply.raw;
        case Reply::Kind::MessagePipes: {
            const std::string baseName = "\\\\.\\pipe\\lyra-sim-" + std::to_string(Lyra::Platform::CurrentProcessId()) +
                                         "-" + std::to_string(nextPipeNumber_++);
            // Served before the reply, so the client finds them.
            std::shared_ptr<SimConnection> connection = SimConnection::Listen(baseName);
            if (!connection) return std::nullopt;
            if (connectionObserver_) {
                const std::optional<ConnectRequest> connect = ParseConnectRequest(request);
                connectionObserver_(connection, connect ? connect->clientId : std::string());
            }
            connections_.push_back(connection);
            changed_.notify_all();
            return Lyra::BuildFrame(TextPayload(baseName));
        }
        case Reply::Kind::Close:
        case Reply::Kind::Hold:
            return std::nullopt;
    }
    return std::nullopt;
}

void EngineSimulator::Forget(PipeHandle pipe, std::optional<size_t> served) {
    std::lock_guard lock(mutex_);
    exchanges_.erase(pipe);
    if (served) requests_[*served].endedMs = Lyra::Platform::PerformanceCounterMilliseconds();
    changed_.notify_all();
}

}  // namespace LyraSim
