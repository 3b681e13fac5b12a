#include "api/invalid_argument_handler.h"

#include <atomic>
#include <mutex>

#include "environment/thread_hooks.h"

namespace Lyra {
namespace {

struct HandlerPair {
    LY_INVALIDARGUMENTHANDLER handler = nullptr;
    void* userParam = nullptr;
};

// The pair is replaced as a whole so a report never pairs one handler with
// another handler's user parameter.
std::mutex g_handlerMutex;
HandlerPair g_handler;

HandlerPair LoadHandler() {
    std::lock_guard lock(g_handlerMutex);
    return g_handler;
}

}  // namespace

void StoreInvalidArgumentHandler(LY_INVALIDARGUMENTHANDLER handler, void* userParam) noexcept {
    std::lock_guard lock(g_handlerMutex);
    g_handler = {handler, userParam};
}

void InvokeInvalidArgumentHandler(const InvalidArgumentException& exception) {
    const HandlerPair pair = LoadHandler();
    if (pair.handler == nullptr) return;
    ThreadHookScope hooks;
    pair.handler(exception.FunctionName().c_str(), exception.ParameterName().c_str(), pair.userParam);
}

}  // namespace Lyra
