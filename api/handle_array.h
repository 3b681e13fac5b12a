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

}  // namespace Lyra
