// A test context that makes every class of the library from copied data,
// as the library's own context does.
#pragma once

#include <memory>

#include "objects/object_factories.h"
#include "tests/support/test_context.h"

namespace LyraTest {

inline std::shared_ptr<TestContext> MakeWireContext() {
    auto context = TestContext::Make();
    for (int type = LY_INTERACTIONOBJECTTYPE_SNAPSHOT; type <= LY_INTERACTIONOBJECTTYPE_ASYNCDATA; ++type) {
        const auto objectType = static_cast<LY_INTERACTIONOBJECTTYPE>(type);
        if (const Lyra::ObjectFactory factory = Lyra::FindObjectFactory(objectType)) {
            context->SetFactory(objectType, factory);
        }
    }
    for (const auto type : {LY_INTERACTIONOBJECTTYPE_MESSAGE, LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER}) {
        context->SetFactory(type, Lyra::FindObjectFactory(type));
    }
    return context;
}

}  // namespace LyraTest
