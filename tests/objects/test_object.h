// A small interaction-object class for the tests: two built-in properties,
// one of them copied by the class itself, and a hook into its destructor.
#pragma once

#include <functional>
#include <memory>

#include "objects/interaction_object_base.h"
#include "objects/literal_names.h"
#include "objects/property.h"

namespace LyraTest {

class TestObject : public Lyra::InteractionObjectBase<TestObject> {
public:
    // A protocol type, so the tag shows the high type bits too.
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER;
    static constexpr const char* kTypeName = "TestObject";
    static constexpr int kBoundsDefault = 7;

    ~TestObject() override {
        if (onDestroy) onDestroy(*this);
    }

    void CompleteCopyFrom(const std::shared_ptr<Lyra::IInteractionObject>& source) override { copiedFrom = source; }

    Lyra::Property* data = nullptr;
    Lyra::Property* bounds = nullptr;
    std::shared_ptr<Lyra::IInteractionObject> copiedFrom;
    std::function<void(TestObject&)> onDestroy;

protected:
    void InitializeProperties() override {
        data = AddLiteralProperty(Lyra::LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN);
        bounds = AddLiteralProperty(Lyra::LY_LITERAL_BOUNDS, LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY);
        bounds->SetIntegerValue(kBoundsDefault);
    }
};

}  // namespace LyraTest
