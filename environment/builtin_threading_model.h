// The threading model used when the application supplies none: every
// library thread is an OS thread started through the platform layer.
#pragma once

#include "lyra/client.h"

namespace Lyra {

// Fills all six fields; UserParam becomes a new thread table, freed by the
// model's DestroyThreadingModelCallback once every OS thread the model
// started has ended (on Windows, where a thread runs the library's code for
// a while after its body: the library may then be unloaded).
void InstallBuiltinThreadingModel(LY_THREADINGMODEL* model);

}  // namespace Lyra
