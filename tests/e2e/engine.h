// The engine that the end-to-end tests start: lyra-engine-sim, each in a
// process of its own.
#pragma once

#include "tools/engine-sim/engine_process.h"

namespace LyraTest {

using LyraSim::EngineProcess;
using LyraSim::EngineRequest;

inline constexpr const char* kEngineSimulator = LYRA_ENGINE_SIM_PATH;

}  // namespace LyraTest
