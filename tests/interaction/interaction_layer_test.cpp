// The interaction layer against an in-process transport: requests and
// responses, routing and ordering, registrations and the connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <optional>

#include "api/common/exceptions.h"
#include "context/context.h"
#include "environment/thread_hooks.h"
#include "interaction/interaction_layer.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/interaction/deliveries.h"
#include "tests/interaction/layer_test.h"
#include "tests/support/log_capture.h"
#include "tests/transport/recorder.h"

using namespace Lyra;
using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

// A field left at zero, or a null data, means that the message did not carry that property.
struct SentMessage {
    int messageType = 0;
    int requestId = 0;
    int commandType = 0;
    std::shared_ptr<IInteractionObject> data;
};

class InteractionLayerTest : public LayerTest<> {
protected:
    void SetUp() override { OpenLayer(); }
    void TearDown() override { CloseLayer(); }

    // Everything the layer still owes, once it is delivered: the
    // dispatchers hand on what they hold and stop, so nothing comes later.
    std::vector<int> AllDelivered() {
        layer_->StopDispatchers();
        return deliveries_.Values();
    }

    void ReceiveEvent(int serial, int tag) {
        Receive(LY_MESSAGETYPE_EVENT, Integers({{"SerialNumber", serial}}), Integers({{"Tag", tag}}));
    }

    SentMessage Decode(const std::shared_ptr<Message>& message) {
        SentMessage sent;
        auto header = message->GetHeader();
        sent.messageType = header->messageType->GetIntegerValue();
        Property* property = nullptr;
        if (header->GetMetadata()->TryGetProperty(property, "RequestId")) sent.requestId = property->GetIntegerValue();
        auto body = message->GetBody();
        if (body && body->TryGetProperty(property, "CommandType")) sent.commandType = property->GetIntegerValue();
        if (body && body->TryGetProperty(property, "Data")) sent.data = property->GetObjectValueIfAny();
        return sent;
    }
    std::vector<SentMessage> SentMessages() {
        std::vector<SentMessage> messages;
        for (size_t sent = 0; sent < transport_->Sent().size(); ++sent) messages.push_back(Decode(Sent(sent)));
        return messages;
    }

    Deliveries deliveries_;
    // Last, so that it goes first: the deliveries serve the library's
    // threads until the environment has gone.
    ScopedEnvironment environment_;
};

std::shared_ptr<IInteractionObject> QueryOptions(Context& context, const char* target) {
    auto options = context.CreatePropertyBag();
    SetStringProperty(*options, "TargetProcessId", target);
    return options;
}

}  // namespace

TEST_F(InteractionLayerTest, RequestWhileDisconnectedCompletesLaterWith28Once) {
    EXPECT_FALSE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result")));
    EXPECT_THAT(AllDelivered(), ElementsAre(LY_RESULT_CANCELLED));
}

TEST_F(InteractionLayerTest, ResponseCompletesTheMatchingRequestOnce) {
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    ASSERT_TRUE(
        layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({{"CommandType", 14}}), deliveries_.Recorder("Result")));
    const auto sent = SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].messageType, LY_MESSAGETYPE_REQUEST);
    EXPECT_EQ(sent[0].commandType, 14);
    const int id = sent[0].requestId;
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", id + 1000}}), Integers({{"Result", 11}}));  // unknown id
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", id}}), Integers({{"Result", 17}}));
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", id}}), Integers({{"Result", 18}}));  // repeated
    EXPECT_THAT(AllDelivered(), ElementsAre(17));
}

// The transport reads on past its bound only while a request waits for its
// response: from before the bytes leave until the response is in, or the
// request has failed.
TEST_F(InteractionLayerTest, TheTransportHearsWhileAResponseIsAwaited) {
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result")));
    EXPECT_TRUE(transport_->responseAwaited);
    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result")));
    const auto sent = SentMessages();
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", sent[0].requestId}}), Integers({{"Result", 17}}));
    EXPECT_THAT(deliveries_.WaitFor(1), ElementsAre(17));
    EXPECT_TRUE(transport_->responseAwaited) << "the second request still waits";
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", sent[1].requestId}}), Integers({{"Result", 18}}));
    EXPECT_THAT(deliveries_.WaitFor(2), ElementsAre(17, 18));
    EXPECT_FALSE(transport_->responseAwaited);

    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result")));
    transport_->ChangeState(LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    EXPECT_THAT(deliveries_.WaitFor(3), ElementsAre(17, 18, LY_RESULT_CANCELLED));
    EXPECT_FALSE(transport_->responseAwaited) << "a failed request awaits nothing";
    EXPECT_FALSE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result")));
    EXPECT_FALSE(transport_->responseAwaited);
    EXPECT_THAT(AllDelivered(), ElementsAre(17, 18, LY_RESULT_CANCELLED, LY_RESULT_CANCELLED));
}

// Events 2 and 3 are held until 1 arrives, and then all three are delivered in order. The second
// event 2, with tag 21, is dropped in favour of the one already waiting. After the reconnect
// serial number 1 is accepted again instead of being taken for an old one.
TEST_F(InteractionLayerTest, SerialNumbersAreDeliveredInOrderAndRestartAfterDisconnect) {
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, deliveries_.Recorder("Tag"), false);
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    ReceiveEvent(2, 20);
    ReceiveEvent(3, 30);
    ReceiveEvent(2, 21);  // duplicate while the first waits
    ReceiveEvent(1, 10);
    EXPECT_THAT(deliveries_.WaitFor(3), ElementsAre(10, 20, 30));
    transport_->ChangeState(LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    ReceiveEvent(1, 11);
    EXPECT_THAT(deliveries_.WaitFor(4), ElementsAre(10, 20, 30, 11));
}

TEST_F(InteractionLayerTest, OlderQueriesAreDroppedAndQueriesNeedSerialNumbers) {
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, QueryOptions(*context_, "42"), deliveries_.Recorder("Tag"),
                                   false);
    Receive(LY_MESSAGETYPE_QUERY, Integers({{"SerialNumber", 5}}), Integers({{"Tag", 5}}));
    deliveries_.WaitFor(1);  // a newer query waiting behind it would replace it
    Receive(LY_MESSAGETYPE_QUERY, Integers({{"SerialNumber", 4}}), Integers({{"Tag", 4}}));
    Receive(LY_MESSAGETYPE_QUERY, Integers({}), Integers({{"Tag", 0}}));
    Receive(LY_MESSAGETYPE_QUERY, Integers({{"SerialNumber", 6}}), Integers({{"Tag", 6}}));
    EXPECT_THAT(AllDelivered(), ElementsAre(5, 6));
}

TEST_F(InteractionLayerTest, ResponsesWithSerialNumbersWaitForTheirTurn) {
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result"));
    const int id = SentMessages().at(0).requestId;
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", id}, {"SerialNumber", 2}}), Integers({{"Result", 2}}));
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, deliveries_.Recorder("Tag"), false);
    ReceiveEvent(1, 99);
    EXPECT_THAT(deliveries_.WaitFor(2), ElementsAre(99, 2));
}

TEST_F(InteractionLayerTest, QueryHandlersRegisterAtEveryConnectionAndNeedATarget) {
    EXPECT_THROW(layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, Integers({}), deliveries_.Recorder("Tag"), false),
                 APIException);
    const int ticket =
        layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, QueryOptions(*context_, "4242"), nullptr, false);
    LY_MESSAGETYPE type{};
    EXPECT_TRUE(layer_->TryGetMessageType(&type, ticket));
    EXPECT_EQ(type, LY_MESSAGETYPE_QUERY);
    layer_->RegisterStateObserver("status.path");
    layer_->RegisterStateObserver("status.path");
    EXPECT_TRUE(transport_->Sent().empty()) << "registrations while disconnected are only stored";

    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    auto sent = SentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].commandType, LY_COMMANDTYPE_REGISTERQUERYHANDLER);
    EXPECT_EQ(GetStringProperty(*sent[0].data, "TargetProcessId"), "4242");
    EXPECT_EQ(GetStringProperty(*sent[0].data, "AgentId"), context_->GetAgentId());
    EXPECT_EQ(sent[1].commandType, LY_COMMANDTYPE_REGISTERSTATEOBSERVER);
    EXPECT_EQ(GetStringProperty(*sent[1].data, "StatePath"), "status.path");

    transport_->Replace();  // a reconnect that reported no state change
    transport_->AnnounceReplacement();
    sent = SentMessages();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].commandType, LY_COMMANDTYPE_REGISTERQUERYHANDLER);
    EXPECT_EQ(sent[3].commandType, LY_COMMANDTYPE_REGISTERSTATEOBSERVER);

    EXPECT_TRUE(layer_->UnregisterMessageHandler(ticket));
    EXPECT_EQ(SentMessages().back().commandType, LY_COMMANDTYPE_UNREGISTERQUERYHANDLER);
    EXPECT_FALSE(layer_->UnregisterMessageHandler(ticket));
    EXPECT_TRUE(layer_->UnregisterStateObserver("status.path"));
    EXPECT_FALSE(layer_->UnregisterStateObserver("status.path"));
}

// The new connection is in use before its replacement is announced: its
// requests stay pending and its messages are delivered, while what the old
// connection carried fails or is dropped.
TEST_F(InteractionLayerTest, ReplacementFailsOnlyWhatTheOldConnectionCarried) {
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, deliveries_.Recorder("Tag"), false);
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    const ConnectionNumber old = transport_->connection;
    Deliveries completions;
    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), completions.Recorder("Result")));
    ReceiveEvent(1, 10);
    EXPECT_THAT(deliveries_.WaitFor(1), ElementsAre(10));
    ReceiveEvent(3, 30);  // waits for a 2 that the old connection never sends

    transport_->Replace();
    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), completions.Recorder("Result")));
    const int onNew = SentMessages().back().requestId;
    ReceiveEvent(1, 11);  // the new connection numbers from 1 again
    EXPECT_THAT(deliveries_.WaitFor(2), ElementsAre(10, 11));
    auto late = Message::Create(context_, LY_MESSAGETYPE_EVENT);
    SetObjectProperty(*late->GetHeader(), "Metadata", Integers({{"SerialNumber", 2}}));
    SetObjectProperty(*late, "Body", Integers({{"Tag", 20}}));
    BinaryStream lateBytes;
    late->Serialize(lateBytes);
    transport_->Receive(lateBytes, old);  // still on its way from the old connection

    transport_->AnnounceReplacement();
    EXPECT_THAT(completions.WaitFor(1), ElementsAre(LY_RESULT_CANCELLED));
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", onNew}}), Integers({{"Result", 17}}));
    EXPECT_THAT(completions.WaitFor(2), ElementsAre(LY_RESULT_CANCELLED, 17));

    // A request whose bytes a replaced connection took fails all the same.
    transport_->connection = old;
    EXPECT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), completions.Recorder("Result")));
    EXPECT_THAT(completions.WaitFor(3), ElementsAre(LY_RESULT_CANCELLED, 17, LY_RESULT_CANCELLED));
    // The old connection's late event never reaches a handler.
    EXPECT_THAT(AllDelivered(), ElementsAre(10, 11));
}

// The transport tells of a lost connection as it goes; the change of state
// may reach the layer much later, when the next connection carries
// requests and messages already. The late change fails none of them and
// drops none of its messages; what the lost connection carried fails or is
// dropped when the transport tells of it.
TEST_F(InteractionLayerTest, AStateChangeHandledLateLeavesTheNextConnectionAlone) {
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, deliveries_.Recorder("Tag"), false);
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    Deliveries completions;
    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), completions.Recorder("Result")));
    ReceiveEvent(2, 20);  // waits for a 1 that the lost connection never sends
    transport_->ReportState(LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    EXPECT_THAT(completions.WaitFor(1), ElementsAre(LY_RESULT_CANCELLED));

    transport_->ReportState(LY_CONNECTIONSTATE_CONNECTED);
    ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), completions.Recorder("Result")));
    const int onNext = SentMessages().back().requestId;
    ReceiveEvent(1, 11);
    EXPECT_THAT(deliveries_.WaitFor(1), ElementsAre(11));
    ReceiveEvent(3, 31);  // waits for 2
    // Frames are routed in turn: once this one is delivered, 31 waits in
    // the ordered store.
    Receive(LY_MESSAGETYPE_EVENT, Integers({}), Integers({{"Tag", 99}}));
    EXPECT_THAT(deliveries_.WaitFor(2), ElementsAre(11, 99));

    transport_->DeliverState(LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    transport_->DeliverState(LY_CONNECTIONSTATE_CONNECTED);
    ReceiveEvent(2, 21);
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", onNext}}), Integers({{"Result", 17}}));
    EXPECT_THAT(completions.WaitFor(2), ElementsAre(LY_RESULT_CANCELLED, 17));
    EXPECT_THAT(AllDelivered(), ElementsAre(11, 99, 21, 31));
}

namespace {

// The hooks are lambdas without captures, so they reach the recorder through this function. Being
// static, it also outlives the test, should a hook still be running.
Recorder<std::string>& Hooks() {
    static Recorder<std::string> hooks;
    return hooks;
}

}  // namespace

// Registration commands are commands like the application's: their
// completion runs between the thread hooks.
TEST_F(InteractionLayerTest, RegistrationCompletionsRunBetweenTheThreadHooks) {
    ThreadAttachHook = [](void**) { Hooks().Add("attach"); };
    ThreadDetachHook = [](void*) { Hooks().Add("detach"); };
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, QueryOptions(*context_, "42"), nullptr, false);
    const SentMessage registration = SentMessages().at(0);
    ASSERT_EQ(registration.commandType, LY_COMMANDTYPE_REGISTERQUERYHANDLER);
    // Accepted: the completion logs nothing, which would run the hooks too.
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", registration.requestId}}),
            Integers({{"Result", LY_RESULT_OK}}));
    const bool bracketed = Hooks().WaitFor({"attach", "detach"}, 5000);
    ThreadAttachHook = nullptr;
    ThreadDetachHook = nullptr;
    EXPECT_TRUE(bracketed);
}

TEST_F(InteractionLayerTest, ShutdownFailsPendingRequestsInOrderOnce) {
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    std::mutex mutex;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), [&, i](const lyInteractionObject*) {
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
    }
    layer_->Shutdown();
    layer_->Shutdown();
    layer_->StopDispatchers();
    std::lock_guard lock(mutex);
    EXPECT_THAT(order, ElementsAre(0, 1, 2));
    EXPECT_TRUE(transport_->shutDown);
    int lines = 0;
    for (const auto& line : environment_.log.Lines()) lines += line.message == "Shutting down Interaction Layer...";
    EXPECT_EQ(lines, 1);
}

TEST_F(InteractionLayerTest, AHandlerMayUnregisterItself) {
    std::atomic<int> ticket{0};
    std::atomic<int> calls{0};
    InteractionLayer* layer = layer_.get();
    ticket = layer_->RegisterMessageHandler(
        LY_MESSAGETYPE_EVENT, nullptr,
        [&, layer](const lyInteractionObject*) {
            layer->UnregisterMessageHandler(ticket);
            ++calls;
        },
        false);
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    ReceiveEvent(1, 1);
    ReceiveEvent(2, 2);
    layer_->StopDispatchers();
    EXPECT_EQ(calls.load(), 1);
}

// One unreadable frame must not stop the layer or use up a serial number: the event that follows
// is numbered 1 and is still delivered.
TEST_F(InteractionLayerTest, MalformedFramesAreLoggedAndDropped) {
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, deliveries_.Recorder("Tag"), false);
    transport_->Receive(
        BinaryStream(std::make_shared<std::vector<unsigned char>>(std::vector<unsigned char>{1, 2, 3})));
    ReceiveEvent(1, 7);
    EXPECT_THAT(deliveries_.WaitFor(1), ElementsAre(7));
    bool logged = false;
    for (const auto& line : environment_.log.Lines()) {
        // Comparing find with 0 requires the message to begin with this text; what follows it is
        // left open.
        logged |= line.level == LY_LOGLEVEL_ERROR && line.message.find("Dropped a malformed message") == 0;
    }
    EXPECT_TRUE(logged);
}

// A serial number of the wrong kind, or a query without one, drops the
// message with what was wrong and the stream goes on; a response names its
// request whatever its serial number says, so it still completes it.
TEST_F(InteractionLayerTest, MessagesWithAFaultySerialNumberAreDroppedWithTheirFault) {
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, deliveries_.Recorder("Tag"), false);
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, QueryOptions(*context_, "42"), deliveries_.Recorder("Tag"),
                                   false);
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result"));
    const int id = SentMessages().back().requestId;
    const auto textSerial = [&](std::shared_ptr<PropertyBag> metadata) {
        SetStringProperty(*metadata, "SerialNumber", "1");
        return metadata;
    };
    Receive(LY_MESSAGETYPE_EVENT, textSerial(Integers({})), Integers({{"Tag", 3}}));
    Receive(LY_MESSAGETYPE_QUERY, Integers({}), Integers({{"Tag", 4}}));
    Receive(LY_MESSAGETYPE_RESPONSE, textSerial(Integers({{"RequestId", id}})), Integers({{"Result", 5}}));
    ReceiveEvent(1, 6);
    EXPECT_THAT(AllDelivered(), ::testing::UnorderedElementsAre(5, 6));
    EXPECT_EQ(environment_.log.CountContaining("Dropped a malformed message: Invalid property type"), 1);
    EXPECT_EQ(environment_.log.CountContaining("Dropped a malformed message: Property not found"), 1);
}

// Failures that the application does not hear of are logged: a send that
// breaks (its request completes with 28), a registration that cannot be
// made at a connection (the ones after it still go out).
TEST_F(InteractionLayerTest, SwallowedFailuresAreLogged) {
    const auto options = QueryOptions(*context_, "4242");
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, options, nullptr, false);
    options->RemoveProperty("TargetProcessId");
    layer_->RegisterStateObserver("status.path");
    transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    const auto sent = SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].commandType, LY_COMMANDTYPE_REGISTERSTATEOBSERVER);
    EXPECT_EQ(environment_.log.CountContaining("Could not register a message handler with the engine: "), 1);

    transport_->breakSends = true;
    EXPECT_FALSE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Integers({}), deliveries_.Recorder("Result")));
    transport_->ChangeState(LY_CONNECTIONSTATE_DISCONNECTED);  // the observer's registration ends too
    EXPECT_THAT(AllDelivered(), ElementsAre(LY_RESULT_CANCELLED));
    EXPECT_TRUE(environment_.log.Contains(LY_LOGLEVEL_ERROR, context_->GetName() + ".InteractionLayer",
                                          "Could not send a request: the pipe broke"));
}
