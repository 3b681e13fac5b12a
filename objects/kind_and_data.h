// The shape that behaviors, bounds and commands share: a kind, held by an
// integer built-in property, and the kind's data object in "Data".
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "objects/interaction_object_base.h"
#include "objects/literal_names.h"
#include "objects/property.h"

namespace Lyra {

template <class T, int32_t KindLiteral, class Kind>
class KindAndData : public InteractionObjectBase<T> {
public:
    // No range check: the exported functions check the kind. The context
    // by value, as the base's Create takes it.
    static std::shared_ptr<T> Create(std::shared_ptr<IContext> context, Kind kind) {
        std::shared_ptr<T> object = InteractionObjectBase<T>::Create(std::move(context));
        object->kind->SetIntegerValue(kind);
        return object;
    }

    ~KindAndData() override { this->EndProperties(); }

    InObjectProperty kind;
    InObjectProperty data;

protected:
    void InitializeProperties() override {
        this->AddInObjectProperty(kind, KindLiteral, LY_PROPERTYFLAG_BUILTIN);
        this->AddInObjectProperty(data, LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN);
    }
};

}  // namespace Lyra
