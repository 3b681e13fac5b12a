// A connection replaced while its frames still wait to be routed: with the
// application's jobs held back, the replacement is announced before any of
// them has run, and what the old connection brought is still delivered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "interaction/interaction_layer.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/interaction/deliveries.h"
#include "tests/interaction/fake_transport.h"
#include "tests/support/environment_end.h"
#include "tests/support/job_thread.h"
#include "tests/support/log_capture.h"

using namespace Lyra;
using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

constexpr int kEvents = 10000;

class ReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        LY_LOGGINGMODEL logging = log_.Model();
        LY_SCHEDULINGMODEL scheduling = jobs_.Model();
        ASSERT_EQ(
            lyInitializeLyra(static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                        LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL),
                             &logging, nullptr, &scheduling, nullptr),
            LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&handle_, LY_FALSE), LY_RESULT_OK);
        context_ = GetContext(handle_);
        transport_ = std::make_shared<FakeTransport>();
        layer_ = std::make_shared<InteractionLayer>(context_.get(), transport_);
        transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    }
    void TearDown() override {
        jobs_.Resume();
        layer_.reset();
        context_.reset();
        lyReleaseContext(&handle_);
        lyUninitializeLyra();
        WaitForEnvironmentEnd();
    }

    std::shared_ptr<PropertyBag> Bag(const char* name, int value) {
        auto bag = context_->CreatePropertyBag();
        FindOrCreateProperty(*bag, name).SetIntegerValue(value);
        return bag;
    }
    int SendRequest(Deliveries& completions) {
        EXPECT_TRUE(
            layer_->SendRequest(LY_REQUESTTYPE_COMMAND, context_->CreatePropertyBag(), completions.Recorder("Result")));
        BinaryStream bytes(std::make_shared<std::vector<unsigned char>>(transport_->Sent().back()));
        const auto sent = Message::Deserialize(context_, bytes);
        Property* id = nullptr;
        EXPECT_TRUE(sent->GetHeader()->GetMetadata()->TryGetProperty(id, "RequestId"));
        return id->GetIntegerValue();
    }

    LogCapture log_;
    // Outlives the environment: the library hands it jobs until then.
    JobThread jobs_;
    lyContext* handle_ = LY_EMPTY_HANDLE;
    std::shared_ptr<Context> context_;
    std::shared_ptr<FakeTransport> transport_;
    std::shared_ptr<InteractionLayer> layer_;
};

}  // namespace

TEST_F(ReplacementTest, WhatTheOldConnectionBroughtIsDeliveredAndOnlyItsPendingRequestFails) {
    Deliveries events;
    Deliveries completions;
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, events.Recorder("Tag"), false);
    const int answered = SendRequest(completions);
    SendRequest(completions);

    jobs_.Hold();
    for (int serial = 1; serial <= kEvents; ++serial) {
        transport_->Receive(context_, LY_MESSAGETYPE_EVENT, Bag("SerialNumber", serial), Bag("Tag", serial));
    }
    transport_->Receive(context_, LY_MESSAGETYPE_RESPONSE, Bag("RequestId", answered), Bag("Result", 17));
    transport_->Replace();
    transport_->AnnounceReplacement();
    // The new connection numbers from 1 again; its messages follow the old ones.
    transport_->Receive(context_, LY_MESSAGETYPE_EVENT, Bag("SerialNumber", 1), Bag("Tag", 0));
    jobs_.Resume();

    std::vector<int> expected;
    for (int serial = 1; serial <= kEvents; ++serial) expected.push_back(serial);
    expected.push_back(0);
    EXPECT_EQ(events.WaitFor(expected.size()), expected);
    EXPECT_THAT(completions.WaitFor(2), ElementsAre(17, LY_RESULT_CANCELLED));
}
