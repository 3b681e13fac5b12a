// The test of a state path argument and the reading of a state bag's path,
// shared by the state families.
#pragma once

#include <string>

#include "lyra/client.h"

namespace Lyra {

// NULL, or a path holding "..", fails with 6; everything else passes, the
// empty path and a single "." included.
const char* CheckStatePath(const char* statePath, const char* functionName, const char* parameterName);

// The bag's "StatePath" through lyGetStateBagPath; its failure is raised.
std::string FetchStateBagPath(LY_CONSTHANDLE stateBag);

}  // namespace Lyra
