// The engine's side of the message pipes, in the library's own wire form:
// what a client frame says, and the frames the engine writes.
#pragma once

#include <memory>
#include <optional>

#include "lyra/client.hpp"
#include "tools/engine-sim/connector_request.h"

namespace LyraSim {

// One frame of the client as the engine reads it. Numbers that the frame
// does not carry are 0.
struct ClientMessage {
    int messageType = 0;
    int requestId = 0;
    int requestType = 0;
    // The body's "CommandType" and "Data" when the body is a command.
    int commandType = 0;
    std::shared_ptr<Lyra::IInteractionObject> data;
};

class EngineMessages {
public:
    // Objects are built in that context; it must outlive this.
    explicit EngineMessages(std::shared_ptr<Lyra::IContext> context);

    // Names in index form and as text alike; nothing for bytes that are
    // no message.
    std::optional<ClientMessage> Decode(const Bytes& payload) const;

    // "Metadata" {"RequestId"}; body {"Result"}, and with data also "Type"
    // (a property bag, 7) and "Data", a copy of data's properties.
    Bytes Response(int requestId, int result, const Lyra::IInteractionObject* data) const;

    // A query, event or notification: "Metadata" {"SerialNumber"}, body
    // {"Id"}. A query or event body has no "Type" and "Data": the library
    // does not know the query and interaction-event classes yet and would
    // drop such a message, so handlers read "Id" from the asynchronous data
    // itself. A notification's body also has "Type" 10 and "Data", a state
    // change of kNotifiedStatePath whose value is {"Id"}.
    Bytes Unsolicited(LY_MESSAGETYPE messageType, int serialNumber, int id) const;

    static constexpr const char* kNotifiedStatePath = "simulator.notification";

private:
    std::shared_ptr<Lyra::IInteractionObject> StateChanged(int id) const;

    Bytes Serialize(LY_MESSAGETYPE messageType, const char* numberName, int number,
                    const std::shared_ptr<Lyra::IInteractionObject>& body) const;

    std::shared_ptr<Lyra::IContext> context_;
};

}  // namespace LyraSim
