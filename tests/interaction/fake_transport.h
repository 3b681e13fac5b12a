// An in-process transport for interaction-layer tests: records what is sent
// and lets the test inject frames, state changes and renewals.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "context/dispatch/callback_registry.h"
#include "lyra/client.hpp"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/named_properties.h"

namespace LyraTest {

class FakeTransport final : public Lyra::ITransportLayer {
public:
    int RegisterConnectionStateChangedHandler(
        const std::shared_ptr<Lyra::CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) override {
        return stateHandlers_.Add(handler);
    }
    bool UnregisterConnectionStateChangedHandler(int ticket) override { return stateHandlers_.Remove(ticket); }
    void SetConnector(const std::shared_ptr<Lyra::IConnector>&) override {}
    void Start() override {}
    void Shutdown() override { shutDown = true; }
    bool IsConnected() const override { return connected && !shutDown; }
    LY_CONNECTIONSTATE GetConnectionState() const override {
        return connected ? LY_CONNECTIONSTATE_CONNECTED : LY_CONNECTIONSTATE_DISCONNECTED;
    }
    void SetDataReceivedHandler(const std::function<void(const Lyra::BinaryStream&)>& handler) override {
        dataHandler_ = handler;
    }
    bool Send(const Lyra::BinaryStream& stream) override {
        if (!IsConnected() || refuseSends) return false;
        std::lock_guard lock(mutex_);
        sent_.emplace_back(stream.buffer->begin(), stream.buffer->end());
        changed_.notify_all();
        return true;
    }
    int RegisterConnectionRenewedHandler(const std::shared_ptr<Lyra::CallbackHandler<void()>>& handler) override {
        return renewedHandlers_.Add(handler);
    }
    bool UnregisterConnectionRenewedHandler(int ticket) override { return renewedHandlers_.Remove(ticket); }

    // ---- driving it --------------------------------------------------------

    void ChangeState(LY_CONNECTIONSTATE state) {
        connected = state == LY_CONNECTIONSTATE_CONNECTED;
        for (const auto& handler : stateHandlers_.GetHandlers()) handler->Invoke(state);
    }
    void Renew() {
        for (const auto& handler : renewedHandlers_.GetHandlers()) handler->Invoke();
    }
    void Receive(const Lyra::BinaryStream& frame) { dataHandler_(Lyra::BinaryStream(frame.buffer)); }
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

    bool connected = false;
    bool shutDown = false;
    bool refuseSends = false;

private:
    Lyra::ConnectionStateHandlerRegistry stateHandlers_;
    Lyra::CallbackRegistry<void()> renewedHandlers_;
    std::function<void(const Lyra::BinaryStream&)> dataHandler_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<unsigned char>> sent_;
};

}  // namespace LyraTest
