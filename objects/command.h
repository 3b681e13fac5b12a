// A request to the engine: its type ("CommandType") and its data.
#pragma once

#include <functional>
#include <memory>

#include "objects/kind_and_data.h"

namespace Lyra {

class IInteractionLayer;

class Command;
template <>
inline constexpr size_t kBuiltInsInObject<Command> = 2;

class Command : public KindAndData<Command, LY_LITERAL_COMMANDTYPE, LY_COMMANDTYPE> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_COMMAND;
    static constexpr const char* kTypeName = "Command";

    // The object held by "Data", or an empty pointer when it holds none.
    std::shared_ptr<IInteractionObject> GetData() const { return data->GetObjectValueIfAny(); }

    // The data's guess: the command's own fields are a few bytes.
    size_t SerializedSizeHint() const override {
        const auto object = GetData();
        return object ? object->SerializedSizeHint() : 0;
    }

    // Sends the command as a request through the context's interaction
    // layer, or through the one given; the completion runs later, once,
    // between the thread hooks, with the engine's response or with result
    // 28. The command lives until then. False when it was not sent.
    bool Execute(const std::function<void(const lyInteractionObject*)>& completion,
                 IInteractionLayer* through = nullptr);
};

}  // namespace Lyra
