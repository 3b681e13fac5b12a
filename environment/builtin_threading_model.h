// The threading model used when the application supplies none: every
// library thread is an OS thread started through the platform layer.
#pragma once

#include "lyra/client.h"

namespace Lyra {

// Fills all six fields; UserParam becomes a new thread table, freed by the
// model's DestroyThreadingModelCallback.
void InstallBuiltinThreadingModel(LY_THREADINGMODEL* model);

}  // namespace Lyra
