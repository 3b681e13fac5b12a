// Queries as the engine sends them: the received data, rebuilt by the
// context into a typed query, as the interaction layer does.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "context/context.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace LyraTest {

// Received bounds of that type; with a rectangle when one is given.
inline std::shared_ptr<Lyra::PropertyBag> ReceivedBounds(Lyra::Context& context, LY_BOUNDSTYPE type,
                                                         const LY_RECT* rect) {
    auto bounds = context.CreatePropertyBag();
    Lyra::FindOrCreateProperty(*bounds, "BoundsType").SetIntegerValue(type);
    if (rect != nullptr) {
        auto data = context.CreatePropertyBag();
        Lyra::SetRealProperty(*data, "X", rect->X);
        Lyra::SetRealProperty(*data, "Y", rect->Y);
        Lyra::SetRealProperty(*data, "Width", rect->Width);
        Lyra::SetRealProperty(*data, "Height", rect->Height);
        Lyra::SetObjectProperty(*bounds, "Data", data);
    }
    return bounds;
}

// A handle, with one reference, of a query with these bounds (none when
// empty) and window ids.
inline LY_HANDLE NewReceivedQuery(Lyra::Context& context, const std::shared_ptr<Lyra::PropertyBag>& bounds,
                                  std::initializer_list<const char*> windowIds) {
    auto received = context.CreatePropertyBag();
    if (bounds) Lyra::SetObjectProperty(*received, "Bounds", bounds);
    auto list = Lyra::PropertyBag::Create(context.shared_from_this(), LY_PROPERTYBAGTYPE_ARRAY, true);
    for (const char* id : windowIds) list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue(id);
    Lyra::SetObjectProperty(*received, "WindowIds", list);
    return context.CreateObject(LY_INTERACTIONOBJECTTYPE_QUERY, received)->GetHandle();
}

}  // namespace LyraTest
