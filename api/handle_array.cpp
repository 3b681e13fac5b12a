/*
 * Hands out objects as an array of handles, leaving the count and the fit to NegotiateSize.
 */
#include "api/handle_array.h"

#include "api/common/size_protocol.h"

namespace Lyra {

bool CopyHandlesToArray(const std::vector<std::shared_ptr<IInteractionObject>>& objects, LY_HANDLE* buffer,
                        int32_t* size) {
    const SizeOutcome outcome = NegotiateSize(objects.size(), buffer, size);
    if (outcome == SizeOutcome::TooSmall) return false;
    if (outcome == SizeOutcome::Fits) {
        // Handles are taken only once all of them fit, so a refused call leaves no references that
        // nobody would release.
        for (size_t i = 0; i < objects.size(); ++i) buffer[i] = objects[i]->GetHandle();
    }
    return true;
}

}  // namespace Lyra
