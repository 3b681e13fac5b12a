// A region: its type ("BoundsType") and, for rectangular bounds, a bag of
// the reals "X", "Y", "Width" and "Height".
#pragma once

#include <memory>

#include "objects/kind_and_data.h"

namespace Lyra {

class Bounds;
template <>
inline constexpr size_t kBuiltInsInObject<Bounds> = 2;

class Bounds : public KindAndData<Bounds, LY_LITERAL_BOUNDSTYPE, LY_BOUNDSTYPE> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_BOUNDS;
    static constexpr const char* kTypeName = "Bounds";
};

// The bounds that a snapshot or an interactor keeps in its "Bounds".
std::shared_ptr<Bounds> PlaceNewBounds(Property& holder, std::shared_ptr<IContext> context, LY_BOUNDSTYPE boundsType);
// 8 "Bounds not found" when the holder has none.
void DeleteBounds(Property& holder);

}  // namespace Lyra
