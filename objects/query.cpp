#include "objects/query.h"

#include "objects/literal_names.h"
#include "objects/object_list.h"
#include "objects/property.h"

namespace Lyra {

void Query::InitializeProperties() {
    // CUSTOMCOPY keeps PropertyTable::CopyFrom from filling this with an untyped object.
    bounds = AddLiteralProperty(LY_LITERAL_BOUNDS, LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY);
    windowIds = AddLiteralProperty(LY_LITERAL_WINDOWIDS, LY_PROPERTYFLAG_BUILTIN);
}

std::shared_ptr<Bounds> Query::GetBounds() const { return ObjectOfClass<Bounds>(*bounds); }

int Query::GetWindowIdCount() const { return ListCount(*windowIds); }

std::string Query::GetWindowId(int index) const { return WindowIdAt(*windowIds, index); }

// A query sent without bounds has none; bounds sent as anything but an
// object, empty included, refuse the query (16).
void Query::CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) {
    Property* sourceBounds = nullptr;
    if (!source->TryGetProperty(sourceBounds, "Bounds")) return;
    const std::shared_ptr<IInteractionObject> raw = sourceBounds->GetObjectValue();
    if (raw != nullptr) bounds->SetObjectValue(Bounds::CreateFrom(GetContext(), raw));
}

}  // namespace Lyra
