// The application's invalid-argument handler. Process-wide and outside the
// environment, so it survives uninitialisation.
#pragma once

#include "api/common/exceptions.h"
#include "lyra/client.h"

namespace Lyra {

void StoreInvalidArgumentHandler(LY_INVALIDARGUMENTHANDLER handler, void* userParam) noexcept;

// Reports the exception to the application's handler, if one is set.
void InvokeInvalidArgumentHandler(const InvalidArgumentException& exception);

}  // namespace Lyra
