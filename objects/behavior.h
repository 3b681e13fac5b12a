// One interaction behavior of an interactor: its type ("BehaviorType") and
// its parameter or event bag.
#pragma once

#include "objects/kind_and_data.h"

namespace Lyra {

class Behavior : public KindAndData<Behavior, LY_LITERAL_BEHAVIORTYPE, LY_BEHAVIORTYPE> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_BEHAVIOR;
    static constexpr const char* kTypeName = "Behavior";
};

}  // namespace Lyra
