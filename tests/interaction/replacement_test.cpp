// A connection replaced while its frames still wait to be routed: with the
// application's jobs held back, the replacement is announced before any of
// them has run, and what the old connection brought is still delivered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/interaction/deliveries.h"
#include "tests/interaction/layer_test.h"
#include "tests/support/environment_end.h"
#include "tests/support/job_thread.h"
#include "tests/support/log_capture.h"

using namespace Lyra;
using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

constexpr int kEvents = 10000;

class ReplacementTest : public LayerTest<> {
protected:
    void SetUp() override {
        InitializeWith(log_.Model(), jobs_.Model());
        OpenLayer();
        transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    }
    void TearDown() override {
        jobs_.Resume();
        CloseLayer();
        lyUninitializeLyra();
        WaitForEnvironmentEnd();
    }

    int SendRequest(Deliveries& completions) {
        EXPECT_TRUE(
            layer_->SendRequest(LY_REQUESTTYPE_COMMAND, context_->CreatePropertyBag(), completions.Recorder("Result")));
        return RequestIdOf(transport_->Sent().size() - 1);
    }

    LogCapture log_;
    // Outlives the environment: the library hands it jobs until then.
    JobThread jobs_;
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
        Receive(LY_MESSAGETYPE_EVENT, Integers({{"SerialNumber", serial}}), Integers({{"Tag", serial}}));
    }
    Receive(LY_MESSAGETYPE_RESPONSE, Integers({{"RequestId", answered}}), Integers({{"Result", 17}}));
    transport_->Replace();
    transport_->AnnounceReplacement();
    // The new connection numbers from 1 again; its messages follow the old ones.
    Receive(LY_MESSAGETYPE_EVENT, Integers({{"SerialNumber", 1}}), Integers({{"Tag", 0}}));
    jobs_.Resume();

    std::vector<int> expected;
    for (int serial = 1; serial <= kEvents; ++serial) expected.push_back(serial);
    expected.push_back(0);
    EXPECT_EQ(events.WaitFor(expected.size()), expected);
    EXPECT_THAT(completions.WaitFor(2), ElementsAre(17, LY_RESULT_CANCELLED));
}
