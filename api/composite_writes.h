// The writes that one family's composites make through another family's
// operations, run below the entry points (api/below_frame.h) on objects the
// composite has just made and holds: the rectangle of new bounds and the
// parameters of a new behavior. Each runs the frames of the setter and of
// its steps, so a failure reports as through the entry points. Only while
// the matching ...RunOwnImplementations() holds.
#pragma once

#include <cstddef>

#include "lyra/client.h"

namespace Lyra {

class Behavior;
class Bounds;

// lySetRectangularBoundsDataRect, and through it lySetRectangularBoundsData
// with its checks of the width and height.
bool RectangleWritesRunOwnImplementations();
void SetRectangleBelowFrames(Bounds& bounds, const LY_RECT& rect);

// The setter of Params (lySetGazeAwareBehaviorParams for LY_GAZEAWAREPARAMS,
// and so on) on a behavior of its type.
template <class Params>
bool ParamsWritesRunOwnImplementations();
template <class Params>
void SetParamsBelowFrames(Behavior& behavior, const Params& params);
// How many properties those parameters take in the behavior's bag.
template <class Params>
size_t ParamsFieldCount() noexcept;

}  // namespace Lyra
