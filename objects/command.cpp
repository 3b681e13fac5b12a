// Commands reach the engine through their context's interaction layer,
// which they know only by its interface.
#include "objects/command.h"

#include <stdexcept>

#include "environment/thread_hooks.h"
#include "lyra/client.hpp"

namespace Lyra {

// The wrapper owns the command, so it lives until its completion has run.
bool Command::Execute(const std::function<void(const lyInteractionObject*)>& completion, IInteractionLayer* through) {
    try {
        std::shared_ptr<IInteractionLayer> layer;
        if (through == nullptr) {
            layer = GetContext()->GetInteractionLayer();
            through = layer.get();
        }
        std::shared_ptr<Command> self = InternalGetSharedPtr();
        auto wrapper = [self, completion](const lyInteractionObject* asyncData) {
            if (!completion) return;
            ThreadHookScope hooks;
            completion(asyncData);
        };
        return through->SendRequest(LY_REQUESTTYPE_COMMAND, self, wrapper);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) +
                                 "  Command::Execute(AsyncData::AsyncDataHandler completionHandler) ");
    }
}

}  // namespace Lyra
