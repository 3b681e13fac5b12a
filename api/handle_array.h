// The size protocol for arrays of handles: each handle written carries one
// handle reference for the application.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/interaction_object.h"

namespace Lyra {

// False when the buffer is too small (nothing written); the count is always set.
bool CopyHandlesToArray(const std::vector<std::shared_ptr<IInteractionObject>>& objects, LY_HANDLE* buffer,
                        int32_t* size);

// The same for the objects of one class, with the result the array getters
// return: 2, or 9 when the buffer is too small.
template <class T>
LY_RESULT CopyHandlesToArray(const std::vector<std::shared_ptr<T>>& objects, LY_HANDLE* buffer, int32_t* size) {
    const std::vector<std::shared_ptr<IInteractionObject>> common(objects.begin(), objects.end());
    return CopyHandlesToArray(common, buffer, size) ? LY_RESULT_OK : LY_RESULT_BUFFERTOOSMALL;
}

}  // namespace Lyra
