// A region: its type ("BoundsType") and, for rectangular bounds, a bag of
// the reals "X", "Y", "Width" and "Height".
#pragma once

#include "objects/kind_and_data.h"

namespace Lyra {

class Bounds : public KindAndData<Bounds, LY_LITERAL_BOUNDSTYPE, LY_BOUNDSTYPE> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_BOUNDS;
    static constexpr const char* kTypeName = "Bounds";
};

}  // namespace Lyra
