// One interaction behavior of an interactor: its type ("BehaviorType") and
// its parameter or event bag.
#pragma once

#include <string>

#include "objects/kind_and_data.h"

namespace Lyra {

class Behavior;
template <>
inline constexpr size_t kBuiltInsInObject<Behavior> = 2;

class Behavior : public KindAndData<Behavior, LY_LITERAL_BEHAVIORTYPE, LY_BEHAVIORTYPE> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_BEHAVIOR;
    static constexpr const char* kTypeName = "Behavior";
};

// An interactor's or an event's behaviors are keyed by their type in
// signed decimal ("4" for an activatable behavior).
inline std::string BehaviorKey(int32_t behaviorType) { return std::to_string(behaviorType); }

}  // namespace Lyra
