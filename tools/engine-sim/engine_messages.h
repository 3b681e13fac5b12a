// The engine's side of the message pipes, in the library's own wire form:
// what a client frame says, and the frames the engine writes.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lyra/client.hpp"
#include "tools/engine-sim/committed_snapshot.h"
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

// What the engine asks about in its queries: a region and the windows in it.
struct QueryContent {
    Rectangle bounds{0, 0, 1920, 1080};
    std::vector<std::string> windowIds{"main-window"};
};

// The typed content of a query or an event: its object type and data.
struct MessageContent {
    LY_INTERACTIONOBJECTTYPE type = LY_INTERACTIONOBJECTTYPE_PROPERTYBAG;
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
    // (a property bag, 7, unless said) and "Data", a copy of data's properties.
    Bytes Response(int requestId, int result, const Lyra::IInteractionObject* data,
                   LY_INTERACTIONOBJECTTYPE type = LY_INTERACTIONOBJECTTYPE_PROPERTYBAG) const;

    // A query, event or notification: "Metadata" {"SerialNumber"}, body
    // {"Id"} (this simulator's own count of that type, for whoever watches)
    // and, with content, "Type" and "Data" as the engine sends them. A
    // notification without content carries "Type" 10 and "Data", a state
    // change of kNotifiedStatePath whose value is {"Id"}.
    Bytes Unsolicited(LY_MESSAGETYPE messageType, int serialNumber, int id, const MessageContent& content) const;

    // A query: "Bounds" (rectangular) and the list "WindowIds".
    MessageContent Query(const QueryContent& query) const;
    // An event for that interactor, with one behavior for each behavior it
    // was committed with, carrying that kind's event data as the engine
    // sends it (values derived from the event's id). One committed without
    // behaviors gets a gaze-aware behavior whose "HasGaze" alternates from
    // 1, and for every third event an activatable one.
    MessageContent Event(int id, const CommittedInteractor& interactor) const;

    // A state-changed notification holding that state bag.
    Bytes StateChanged(int serialNumber, const std::shared_ptr<Lyra::IInteractionObject>& stateBag) const;

    static constexpr const char* kNotifiedStatePath = "simulator.notification";

private:
    std::shared_ptr<Lyra::IInteractionObject> NotificationBody(
        const std::shared_ptr<Lyra::IInteractionObject>& stateBag) const;

    Bytes Serialize(LY_MESSAGETYPE messageType, const char* numberName, int number,
                    const std::shared_ptr<Lyra::IInteractionObject>& body) const;
    // A behavior of that type whose "Data" holds those integers and reals.
    std::shared_ptr<Lyra::IInteractionObject> Behavior(
        int type, std::initializer_list<std::pair<const char*, int>> integers,
        std::initializer_list<std::pair<const char*, double>> reals = {}) const;
    std::shared_ptr<Lyra::IInteractionObject> EventBehavior(int type, int id) const;

    std::shared_ptr<Lyra::IContext> context_;
};

}  // namespace LyraSim
