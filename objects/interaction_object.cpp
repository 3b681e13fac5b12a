/*
 * Takes a handle reference around a callback, with a catch-all so that the release is reached even
 * after a throw.
 */
#include "objects/interaction_object.h"

namespace Lyra {

void InvokeWithHandle(const IInteractionObject& object,
                      const std::function<void(const lyInteractionObject*)>& callback) {
    const LY_HANDLE handle = object.GetHandle();
    try {
        callback(handle);
    } catch (...) {
    }
    object.ReleaseHandle();
}

}  // namespace Lyra
