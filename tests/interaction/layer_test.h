// What the interaction-layer tests share: a context of the library with an
// interaction layer on a fake transport, the engine's messages made from
// integer properties, and the request ids of what the layer sent.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "context/context.h"
#include "interaction/interaction_layer.h"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/interaction/fake_transport.h"

namespace LyraTest {

template <class Base = ::testing::Test>
class LayerTest : public Base {
protected:
    // With the library set up as the test wants it.
    void OpenLayer() {
        ASSERT_EQ(lyCreateContext(&handle_, LY_FALSE), LY_RESULT_OK);
        context_ = GetContext(handle_);
        transport_ = std::make_shared<FakeTransport>();
        layer_ = std::make_shared<Lyra::InteractionLayer>(context_.get(), transport_);
    }
    void CloseLayer() {
        layer_.reset();
        context_.reset();
        lyReleaseContext(&handle_);
    }
    // The library with the test's own logging and scheduling.
    static void InitializeWith(LY_LOGGINGMODEL logging, LY_SCHEDULINGMODEL scheduling) {
        ASSERT_EQ(
            lyInitializeLyra(static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                        LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL),
                             &logging, nullptr, &scheduling, nullptr),
            LY_RESULT_OK);
    }

    std::shared_ptr<Lyra::PropertyBag> Integers(std::initializer_list<std::pair<const char*, int>> values) {
        auto bag = context_->CreatePropertyBag();
        for (const auto& [name, value] : values) Lyra::FindOrCreateProperty(*bag, name).SetIntegerValue(value);
        return bag;
    }
    // Serialises a message of the engine's and hands it to the layer.
    void Receive(LY_MESSAGETYPE type, std::shared_ptr<Lyra::PropertyBag> metadata,
                 std::shared_ptr<Lyra::PropertyBag> body) {
        transport_->Receive(context_, type, metadata, body);
    }
    std::shared_ptr<Lyra::Message> Sent(size_t index) {
        Lyra::BinaryStream stream(std::make_shared<std::vector<unsigned char>>(transport_->Sent().at(index)));
        return Lyra::Message::Deserialize(context_, stream);
    }
    // 0 where the message carries none.
    int RequestIdOf(size_t sent) {
        Lyra::Property* id = nullptr;
        return Sent(sent)->GetHeader()->GetMetadata()->TryGetProperty(id, "RequestId") ? id->GetIntegerValue() : 0;
    }

    lyContext* handle_ = LY_EMPTY_HANDLE;
    std::shared_ptr<Lyra::Context> context_;
    std::shared_ptr<FakeTransport> transport_;
    std::shared_ptr<Lyra::InteractionLayer> layer_;
};

}  // namespace LyraTest
