// The engine's question about the interactors in a region of some
// windows. Made only from received data; the application answers it with
// a snapshot.
#pragma once

#include <memory>
#include <string>

#include "objects/bounds.h"
#include "objects/interaction_object_base.h"

namespace Lyra {

class Query : public InteractionObjectBase<Query> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_QUERY;
    static constexpr const char* kTypeName = "Query";

    // Empty for a query that arrived without bounds.
    std::shared_ptr<Bounds> GetBounds() const;
    // A query that arrived without a list has no window ids.
    int GetWindowIdCount() const;
    // 8 "Window ID not found" at or past the end.
    std::string GetWindowId(int index) const;

    // The received bounds become a typed Bounds.
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) override;

    Property* bounds = nullptr;
    Property* windowIds = nullptr;

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
