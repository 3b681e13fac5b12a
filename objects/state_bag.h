// Engine state under a path: the path and a bag of the state's data.
#pragma once

#include <memory>
#include <string>

#include "objects/interaction_object_base.h"

namespace Lyra {

class StateBag : public InteractionObjectBase<StateBag> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_STATEBAG;
    static constexpr const char* kTypeName = "StateBag";

    static std::shared_ptr<StateBag> Create(const std::shared_ptr<IContext>& context, const std::string& statePath);

    Property* statePath = nullptr;
    Property* data = nullptr;

protected:
    // "Data" starts as a new empty bag.
    void InitializeProperties() override;
};

}  // namespace Lyra
