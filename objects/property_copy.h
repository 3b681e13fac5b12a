// Copying values between properties and merging one object's properties
// into another.
#pragma once

#include <memory>

#include "environment/thread_innermost.h"
#include "lyra/client.hpp"

namespace Lyra {

class IInteractionObject;
struct Property;

// Copies the source's value; an object value is copied into a new property
// bag of the context instead.
void CopyPropertyValue(const std::shared_ptr<IContext>& context, Property& target, const Property& source);

// Empty source values remove the destination's property of that name; every
// other value is copied into a property of that name, made when missing
// (objects and bytes shared).
void CopyProperties(const IInteractionObject& source, IInteractionObject& destination);

// While one lives on this thread, the sources being copied are dropped
// right after (a message that has just been read): a nested property bag
// of the same context that nothing but its source property holds is then
// taken over as it is, which no one can tell from a copy.
class DisposableSourceScope : public ThreadInnermost<DisposableSourceScope> {
public:
    DisposableSourceScope() noexcept = default;
};

}  // namespace Lyra
