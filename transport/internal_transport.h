// The transport layer as the library's own interaction layer uses it: the
// exported operations, and what the library keeps off the exported
// interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "context/dispatch/callback_handler.h"
#include "lyra/client.hpp"

namespace Lyra {

// Every connection the layer opens gets the next number, from 1, so that
// what belonged to a replaced connection can be told from what belongs to
// its successor. 0 stands for no connection.
using ConnectionNumber = uint64_t;

class IInternalTransport : public ITransportLayer {
public:
    using NumberedDataHandler = std::function<void(const BinaryStream& payload, ConnectionNumber connection)>;

    // Shuts down for good: every later start does nothing. The owner's own
    // shutdown, after which a state handler must not bring the connection
    // back.
    virtual void Close() = 0;

    // Like SetDataReceivedHandler, with the number of the connection each
    // payload came on; replaces the handler that one sets.
    virtual void SetNumberedDataReceivedHandler(const NumberedDataHandler& handler) = 0;
    // Like Send; returns the number of the connection that took the bytes,
    // 0 when none did.
    virtual ConnectionNumber SendNumbered(const BinaryStream& stream) = 0;
    // Whether a request waits for its response; while it does, the current
    // connection and every later one read on however far the application
    // is behind (IConnection::SetResponseAwaited).
    virtual void SetResponseAwaited(bool awaited) = 0;

    // A lost connection replaced at the first attempt reports no change of
    // state; these handlers hear of it, with the new connection's number,
    // as a job of the context's scheduler behind the state changes before
    // it. The new connection is read and written meanwhile: the layer does
    // not wait for them.
    virtual int RegisterConnectionReplacedHandler(
        const std::shared_ptr<CallbackHandler<void(ConnectionNumber)>>& handler) = 0;
    virtual bool UnregisterConnectionReplacedHandler(int ticket) = 0;

    // A change to any state but connected tells these handlers, at once and
    // on the thread that made the change, the number of the last connection
    // made: that one and every one before it are gone, and every frame they
    // received has been handed on. The handlers hear of it before the
    // change is posted to the state handlers.
    virtual int RegisterConnectionsGoneHandler(
        const std::shared_ptr<CallbackHandler<void(ConnectionNumber)>>& handler) = 0;
    virtual bool UnregisterConnectionsGoneHandler(int ticket) = 0;
};

}  // namespace Lyra
