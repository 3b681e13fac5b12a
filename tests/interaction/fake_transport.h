// An in-process transport for interaction-layer tests: records what is sent
// and lets the test inject frames, state changes and connection
// replacements, each when it likes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "context/dispatch/callback_registry.h"
#include "lyra/client.hpp"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "transport/internal_transport.h"

namespace LyraTest {

class FakeTransport final : public Lyra::IInternalTransport {
public:
    int RegisterConnectionStateChangedHandler(
        const std::shared_ptr<Lyra::CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) override {
        return stateHandlers_.Add(handler);
    }
    bool UnregisterConnectionStateChangedHandler(int ticket) override { return stateHandlers_.Remove(ticket); }
    void SetConnector(const std::shared_ptr<Lyra::IConnector>&) override {}
    void Start() override {}
    void Shutdown() override { shutDown = true; }
    void Close() override { shutDown = true; }
    bool IsConnected() const override { return connected && !shutDown; }
    LY_CONNECTIONSTATE GetConnectionState() const override {
        return connected ? LY_CONNECTIONSTATE_CONNECTED : LY_CONNECTIONSTATE_DISCONNECTED;
    }
    void SetDataReceivedHandler(const std::function<void(const Lyra::BinaryStream&)>& handler) override {
        SetNumberedDataReceivedHandler(
            [handler](const Lyra::BinaryStream& frame, Lyra::ConnectionNumber) { handler(frame); });
    }
    void SetNumberedDataReceivedHandler(const NumberedDataHandler& handler) override { dataHandler_ = handler; }
    bool Send(const Lyra::BinaryStream& stream) override { return SendNumbered(stream) != 0; }
    Lyra::ConnectionNumber SendNumbered(const Lyra::BinaryStream& stream) override {
        if (!IsConnected() || refuseSends) return 0;
        if (breakSends) throw std::runtime_error("the pipe broke");
        std::lock_guard lock(mutex_);
        sent_.emplace_back(stream.buffer->begin(), stream.buffer->end());
        changed_.notify_all();
        return connection;
    }
    int RegisterConnectionReplacedHandler(
        const std::shared_ptr<Lyra::CallbackHandler<void(Lyra::ConnectionNumber)>>& handler) override {
        return replacedHandlers_.Add(handler);
    }
    bool UnregisterConnectionReplacedHandler(int ticket) override { return replacedHandlers_.Remove(ticket); }
    int RegisterConnectionsGoneHandler(
        const std::shared_ptr<Lyra::CallbackHandler<void(Lyra::ConnectionNumber)>>& handler) override {
        return goneHandlers_.Add(handler);
    }
    bool UnregisterConnectionsGoneHandler(int ticket) override { return goneHandlers_.Remove(ticket); }
    void SetResponseAwaited(bool awaited) override { responseAwaited = awaited; }

    // ---- driving it --------------------------------------------------------

    // A change to connected opens the next connection; a change to any
    // other state tells that the current one is gone, as it is made.
    void ChangeState(LY_CONNECTIONSTATE state) {
        ReportState(state);
        DeliverState(state);
    }
    // The two halves of a change, for a test that delivers it late: the
    // transport reports it at once, and the state handlers hear of it
    // when the scheduler runs their job.
    void ReportState(LY_CONNECTIONSTATE state) {
        connected = state == LY_CONNECTIONSTATE_CONNECTED;
        if (connected) {
            ++connection;
            return;
        }
        for (const auto& handler : goneHandlers_.GetHandlers()) handler->Invoke(connection.load());
    }
    void DeliverState(LY_CONNECTIONSTATE state) {
        for (const auto& handler : stateHandlers_.GetHandlers()) handler->Invoke(state);
    }
    // A lost connection replaced without a change of state; the handlers
    // hear of it only with AnnounceReplacement.
    void Replace() { ++connection; }
    void AnnounceReplacement() {
        for (const auto& handler : replacedHandlers_.GetHandlers()) handler->Invoke(connection.load());
    }
    // A frame of the current connection, or of the one given.
    void Receive(const Lyra::BinaryStream& frame) { Receive(frame, connection); }
    void Receive(const Lyra::BinaryStream& frame, Lyra::ConnectionNumber from) {
        dataHandler_(Lyra::BinaryStream(frame.buffer), from);
    }
    // A message of the engine's, serialised, with the metadata and body given.
    void Receive(const std::shared_ptr<Lyra::IContext>& context, LY_MESSAGETYPE type,
                 const std::shared_ptr<Lyra::IInteractionObject>& metadata,
                 const std::shared_ptr<Lyra::IInteractionObject>& body) {
        auto message = Lyra::Message::Create(context, type);
        if (metadata) Lyra::SetObjectProperty(*message->GetHeader(), "Metadata", metadata);
        if (body) Lyra::SetObjectProperty(*message, "Body", body);
        Lyra::BinaryStream stream;
        message->Serialize(stream);
        Receive(stream);
    }

    std::vector<std::vector<unsigned char>> Sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // Waits until at least count frames have been sent.
    bool WaitForSent(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return sent_.size() >= count; });
    }

    std::atomic<bool> connected{false};
    std::atomic<bool> shutDown{false};
    std::atomic<bool> refuseSends{false};
    std::atomic<bool> breakSends{false};
    // What the layer last said: whether a request waits for its response.
    std::atomic<bool> responseAwaited{false};
    // The number of the current (or last) connection.
    std::atomic<Lyra::ConnectionNumber> connection{0};

private:
    Lyra::ConnectionStateHandlerRegistry stateHandlers_;
    Lyra::CallbackRegistry<void(Lyra::ConnectionNumber)> replacedHandlers_;
    Lyra::CallbackRegistry<void(Lyra::ConnectionNumber)> goneHandlers_;
    NumberedDataHandler dataHandler_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<unsigned char>> sent_;
};

}  // namespace LyraTest
